#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace jorv::qnt
{
// One engine's circular delay line. Sized once per sample rate (the only
// allocation of the engine), then written once per sample and read by the
// voices with Catmull-Rom interpolation.
struct DelayLine
{
    std::vector<float> buffer;
    int writeIndex = 0;

    // Longest read (78 ms) plus glide and interpolation margin: 0.28 s + 8 samples.
    static int sizeFor(double sampleRate) noexcept
    {
        const double capacity = std::ceil(sampleRate * static_cast<double>(0.28f)) + 8.0;
        return std::max(8, static_cast<int>(capacity));
    }

    void prepare(double sampleRate)
    {
        buffer.assign(static_cast<size_t>(sizeFor(sampleRate)), 0.0f);
        writeIndex = 0;
    }

    void clear() noexcept
    {
        std::fill(buffer.begin(), buffer.end(), 0.0f);
        writeIndex = 0;
    }

    void write(float x) noexcept
    {
        const int size = static_cast<int>(buffer.size());
        if (size == 0)
            return;
        buffer[static_cast<size_t>(writeIndex)] = x;
        if (++writeIndex >= size)
            writeIndex = 0;
    }

    // Reads glidedMs behind the newest sample (call after this sample's write).
    // The delay is kept within 0.22..78 ms and at least one sample, so a voice
    // never reads the sample being written.
    float read(float glidedMs, float samplesPerMs) const noexcept
    {
        const int size = static_cast<int>(buffer.size());
        if (size < 4)
            return 0.0f;

        float delaySamples = std::clamp(glidedMs, 0.22f, 78.0f) * samplesPerMs;
        delaySamples = std::clamp(delaySamples, 1.0f, static_cast<float>(size - 3));

        float position = static_cast<float>(writeIndex) - delaySamples;
        if (position < 0.0f)
            position += static_cast<float>(size);

        int i0 = static_cast<int>(position);
        const float frac = position - static_cast<float>(i0);
        if (i0 >= size) // size + a tiny negative offset can round up to size
            i0 -= size;

        const float* data = buffer.data();
        float xm1, x0, x1, x2;
        if (i0 >= 1 && i0 + 2 < size)
        {
            xm1 = data[i0 - 1];
            x0 = data[i0];
            x1 = data[i0 + 1];
            x2 = data[i0 + 2];
        }
        else
        {
            const auto at = [&](int i) { return data[i < 0 ? i + size : (i >= size ? i - size : i)]; };
            xm1 = at(i0 - 1);
            x0 = at(i0);
            x1 = at(i0 + 1);
            x2 = at(i0 + 2);
        }

        const float c1 = 0.5f * (x1 - xm1);
        const float c2 = xm1 - 2.5f * x0 + 2.0f * x1 - 0.5f * x2;
        const float c3 = 0.5f * (x2 - xm1) + 1.5f * (x0 - x1);
        return ((c3 * frac + c2) * frac + c1) * frac + x0;
    }
};
} // namespace jorv::qnt
