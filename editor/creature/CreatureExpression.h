#pragma once

// How excited, tense, full, bright or leaning one body side of the creature
// is: the sound turned into the numbers its shape and light are drawn from.
// Recomputed on every model rebuild; nothing here persists.
struct CreatureExpressionState
{
    float arousal = 0.0f;
    float transient = 0.0f;
    float energyLevel = 0.0f;
    float fullness = 0.0f;
    float tension = 0.0f;
    float filterShape = 0.0f;
    float resonance = 0.0f;
    float balance = 0.0f;     // -1..1
    float motion = 0.0f;
    float motionDrive = 0.0f; // -1..1
    float tapPresence = 0.0f;
    float tapGlow = 0.0f;
    float tapSpread = 0.0f;   // -1..1
    float tapSkew = 0.0f;     // -1..1
    float morphX = 0.5f;
    float morphY = 0.5f;
    float lowGlow = 0.0f;
    float highGlow = 0.0f;
    float gazeX = 0.0f;       // -1..1
    float gazeY = 0.0f;       // -1..1
    float glow = 0.0f;
    float sparkle = 0.0f;
    float throb = 0.0f;
    float bodyAngle = 0.0f;   // signed: left negative, right positive
    float tapLeanX = 0.0f;    // -1..1
    float tapLeanY = 0.0f;    // -1..1
};
