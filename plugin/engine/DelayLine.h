#pragma once

#include "plugin/engine/FastMath.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace jorv::qnt
{
// The constants of a read, as vectors (see fastmath::opaque).
struct DelayReadConstants
{
    fastmath::LaneConstant shortestMs, longestMs, one, half, oneAndHalf, two, twoAndHalf;
};

inline constexpr DelayReadConstants delayReadConstants {
    fastmath::laneConstant(0.22f), fastmath::laneConstant(78.0f), fastmath::laneConstant(1.0f), fastmath::laneConstant(0.5f),
    fastmath::laneConstant(1.5f),  fastmath::laneConstant(2.0f),  fastmath::laneConstant(2.5f),
};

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

    [[gnu::always_inline]] void write(float x) noexcept
    {
        const int size = static_cast<int>(buffer.size());
        if (size == 0)
            return;
        buffer[static_cast<size_t>(writeIndex)] = x;
        if (++writeIndex >= size)
            writeIndex = 0;
    }

    // The first n (1..4) lanes of x, written one after another.
    [[gnu::always_inline]] void writeLanes(fastmath::Float4 x, int n) noexcept
    {
        const int size = static_cast<int>(buffer.size());
        if (writeIndex + n < size)
        {
            fastmath::storeLanes(buffer.data() + writeIndex, x, n);
            writeIndex += n;
            return;
        }
        for (int k = 0; k < n; ++k)
            write(x[k]);
    }

    // The samples at i0 - 1 .. i0 + 2 (0 <= i0 < size), wrapping at the ends.
    [[gnu::always_inline]] void gatherAt(int i0, float* points) const noexcept
    {
        const int size = static_cast<int>(buffer.size());
        const float* data = buffer.data();
        if (i0 >= 1 && i0 + 2 < size)
        {
            std::memcpy(points, data + i0 - 1, 4 * sizeof(float));
            return;
        }
        for (int k = 0; k < 4; ++k)
        {
            int i = i0 - 1 + k;
            i = i < 0 ? i + size : (i >= size ? i - size : i);
            points[k] = data[i];
        }
    }

    // The reads below work on vectors of any width (see JORV_BEGIN_WIDE_VECTOR_HELPERS).
    JORV_BEGIN_WIDE_VECTOR_HELPERS

    // Catmull-Rom through x-1, x0, x1, x2 at frac between x0 and x1, for each
    // lane (fused: with fused multiply-adds, see fastmath::mulAdd).
    template <bool fused = false, typename V>
    [[gnu::always_inline]] static V interpolate(V xm1, V x0, V x1, V x2, V frac) noexcept
    {
        using fastmath::mulAdd;
        const auto& k = fastmath::opaque(delayReadConstants);
        const V half = k.half.as<V>();
        const auto c1 = half * (x1 - xm1);
        const auto c2 = mulAdd<fused>(-half, x2, mulAdd<fused>(k.two.as<V>(), x1, mulAdd<fused>(-k.twoAndHalf.as<V>(), x0, xm1)));
        const auto c3 = mulAdd<fused>(k.oneAndHalf.as<V>(), x0 - x1, half * (x2 - xm1));
        return mulAdd<fused>(mulAdd<fused>(mulAdd<fused>(c3, frac, c2), frac, c1), frac, x0);
    }

    // One interpolated read glidedMs behind the newest sample (call after this
    // sample's write); 0 from a line too small to read.
    float read(float glidedMs, float samplesPerMs) const noexcept
    {
        if (buffer.size() < 4)
            return 0.0f;
        return readFour(fastmath::broadcast(glidedMs), fastmath::broadcast(samplesPerMs), fastmath::Int4 {} + writeIndex)[0];
    }

    // Where each lane reads, glidedMs behind its own write position: the
    // whole sample (0..size - 1, returned) and the fraction past it. The delay
    // is kept within 0.22..78 ms and at least one sample, so a voice never
    // reads the sample being written.
    template <typename V, typename M = fastmath::LaneMask<V>>
    [[gnu::always_inline]] M readPositions(V glidedMs, V samplesPerMs, M writePositions, V& frac) const noexcept
    {
        const int size = static_cast<int>(buffer.size());
        const float sizeF = static_cast<float>(size);
        const auto& k = fastmath::opaque(delayReadConstants);
        const V delaySamples = fastmath::clamp(fastmath::clamp(glidedMs, k.shortestMs.as<V>(), k.longestMs.as<V>()) * samplesPerMs,
                                               k.one.as<V>(), V {} + (sizeF - 3.0f));
        V position = __builtin_convertvector(writePositions, V) - delaySamples;
        position += __builtin_bit_cast(V, (position < 0.0f) & __builtin_bit_cast(M, V {} + sizeF));

        M i0 = __builtin_convertvector(position, M);
        frac = position - __builtin_convertvector(i0, V);
        i0 -= (i0 >= size) & size;
        return i0;
    }

    // Whether each set of reads (a part of S's width of whole samples i0: w
    // lanes) reads consecutive samples, first .. first + w - 1, and finds all
    // their points (first - 1 .. first + w + 1) in the line without wrapping.
    template <typename S = fastmath::Float4, typename M>
    [[gnu::always_inline]] bool consecutiveReads(M i0) const noexcept
    {
        using SM = fastmath::LaneMask<S>;
        constexpr int width = static_cast<int>(sizeof(S) / sizeof(float));
        constexpr size_t sets = sizeof(M) / sizeof(S);
        std::array<SM, sets> steps;
        steps.fill(fastmath::laneNumbers<SM>());
        const M first = i0 - fastmath::fromParts(steps); // in every lane of a set that reads consecutive samples
        if (! fastmath::allLanes(first == fastmath::firstOfParts<S>(first)))
            return false;
        const int size = static_cast<int>(buffer.size());
        bool inside = true;
        for (size_t s = 0; s < sets; ++s)
            inside = inside & (first[static_cast<int>(width * s)] >= 1) & (first[static_cast<int>(width * s)] < size - width - 1);
        return inside;
    }

    // The points x-1, x0, x1, x2 of sets of reads (parts of S's width of
    // whole samples i0, set s from lines[s]) where each set's reads lie in a
    // window of twice V's width inside its line, starting `reach` samples
    // below the one before its first read: two loads per set and one lane
    // permute per point and set. While the delay moves, a set's reads are
    // seldom consecutive but mostly that close: in sixteen-lane vectors the
    // reads of eight samples while the delay grows or shrinks by up to about
    // two samples per sample, in eight-lane vectors while it grows by up to
    // one or shrinks by up to 5/7 of one. False, with points untouched, where
    // some set's reads are not.
    template <typename S, typename V, typename M, size_t sets>
    [[gnu::always_inline]] static bool pointsInWindows(const std::array<const DelayLine*, sets>& lines, M i0, V (&points)[4]) noexcept
    {
        constexpr int width = static_cast<int>(sizeof(S) / sizeof(float));
        constexpr int span = 2 * static_cast<int>(sizeof(V) / sizeof(float));
        // (A wide window also takes reads that fall behind the set's first.)
        constexpr int reach = (span - 16) * 3 / 8;
        const M first = fastmath::firstOfParts<S>(i0) - (1 + reach); // where each set's window starts, in all its lanes
        const M from = i0 - 1 - first;                                 // where each read's x-1 lies in its window
        const int size = static_cast<int>(lines[0]->buffer.size());
        // (Both ends at once: x and its distance below the top are both >= 0.)
        const M outside = (from | ((span - 4) - from)) | (first | ((size - span) - first));
        if (! fastmath::allLanes(outside >= 0))
            return false;
        const auto fromSet = [&](auto s) __attribute__((always_inline)) {
            const float* window = lines[static_cast<size_t>(s)]->buffer.data() + first[width * s];
            const V low = fastmath::load<V>(window), high = fastmath::load<V>(window + span / 2);
            if constexpr (s == 0)
            {
                points[0] = __builtin_shuffle(low, high, from);
                points[1] = __builtin_shuffle(low, high, from + 1);
                points[2] = __builtin_shuffle(low, high, from + 2);
                points[3] = __builtin_shuffle(low, high, from + 3);
            }
            else
            {
                const M lane = fastmath::laneNumbers<M>();
                const M mine = (lane >= width * s) & (lane < width * (s + 1));
                points[0] = fastmath::select(mine, __builtin_shuffle(low, high, from), points[0]);
                points[1] = fastmath::select(mine, __builtin_shuffle(low, high, from + 1), points[1]);
                points[2] = fastmath::select(mine, __builtin_shuffle(low, high, from + 2), points[2]);
                points[3] = fastmath::select(mine, __builtin_shuffle(low, high, from + 3), points[3]);
            }
        };
        fastmath::forEachPart<static_cast<int>(sets)>(fromSet);
        return true;
    }

    // The points x-1, x0, x1, x2 of four reads whose whole samples are i0.
    [[gnu::always_inline]] void pointsAt(fastmath::Int4 i0, fastmath::Float4& xm1, fastmath::Float4& x0, fastmath::Float4& x1,
                                         fastmath::Float4& x2) const noexcept
    {
        using fastmath::Float4;
        using fastmath::Int4;
        const int size = static_cast<int>(buffer.size());
        const float* data = buffer.data();

        // Usually the four reads are of consecutive samples: then each point
        // of the four reads is one load, with nothing to rearrange.
        if (consecutiveReads(i0))
        {
            const int first = i0[0];
            std::memcpy(&xm1, data + first - 1, sizeof(xm1));
            std::memcpy(&x0, data + first, sizeof(x0));
            std::memcpy(&x1, data + first + 1, sizeof(x1));
            std::memcpy(&x2, data + first + 2, sizeof(x2));
            return;
        }

        Float4 p0, p1, p2, p3;
        if (fastmath::allLanes((i0 >= 1) & (i0 < size - 2)))
        {
            std::memcpy(&p0, data + i0[0] - 1, sizeof(p0));
            std::memcpy(&p1, data + i0[1] - 1, sizeof(p1));
            std::memcpy(&p2, data + i0[2] - 1, sizeof(p2));
            std::memcpy(&p3, data + i0[3] - 1, sizeof(p3));
        }
        else
        {
            alignas(16) float rows[4][4];
            for (int lane = 0; lane < 4; ++lane)
                gatherAt(i0[lane], rows[lane]);
            std::memcpy(&p0, rows[0], sizeof(p0));
            std::memcpy(&p1, rows[1], sizeof(p1));
            std::memcpy(&p2, rows[2], sizeof(p2));
            std::memcpy(&p3, rows[3], sizeof(p3));
        }

        // Rows of four points per read into one vector per point.
        const auto points = fastmath::transpose(p0, p1, p2, p3);
        xm1 = points[0];
        x0 = points[1];
        x1 = points[2];
        x2 = points[3];
    }

    // Four interpolated reads at once (see readPositions). Each read is
    // measured back from its own write position (each within 0..size - 1):
    // reads of consecutive samples may be made before their writes. Needs at
    // least 4 samples in the line.
    [[gnu::always_inline]] fastmath::Float4 readFour(fastmath::Float4 glidedMs, fastmath::Float4 samplesPerMs, fastmath::Int4 writePositions) const noexcept
    {
        fastmath::Float4 frac, xm1, x0, x1, x2;
        pointsAt(readPositions(glidedMs, samplesPerMs, writePositions, frac), xm1, x0, x1, x2);
        return interpolate(xm1, x0, x1, x2, frac);
    }

    // Sets of reads side by side, each a part of S's width (four or eight
    // lanes): the lanes of set s read from lines[s] (the same line, or lines
    // of one size), each with its own write positions.
    template <typename S, bool fused = false, typename V, typename M = fastmath::LaneMask<V>>
    [[gnu::always_inline]] static V readSets(const std::array<const DelayLine*, sizeof(V) / sizeof(S)>& lines, V glidedMs, V samplesPerMs,
                                             M writePositions) noexcept
    {
        using fastmath::Float4;
        constexpr size_t sets = sizeof(V) / sizeof(S);
        V frac;
        const M i0 = lines[0]->readPositions(glidedMs, samplesPerMs, writePositions, frac);

        // Usually each set reads consecutive samples: then each point is one
        // load per set, straight from the lines into its lanes.
        if (lines[0]->template consecutiveReads<S>(i0))
        {
            constexpr int width = static_cast<int>(sizeof(S) / sizeof(float));
            std::array<const float*, sets> from;
            for (size_t s = 0; s < sets; ++s)
                from[s] = lines[s]->buffer.data() + i0[static_cast<int>(width * s)] - 1;
            return interpolate<fused>(fastmath::loadParts<S>(from, 0), fastmath::loadParts<S>(from, 1), fastmath::loadParts<S>(from, 2),
                                      fastmath::loadParts<S>(from, 3), frac);
        }
        // Else, while the delay moves, mostly close together: built for
        // processors with lane permutes (fused), such reads take their points
        // from two loads per set (pointsInWindows) rather than one read at a
        // time (AVX-512 build: -9 % time on the dense- and custom-automated
        // patches, -7 % on modulated-automated, -5 % on automated).
        if constexpr (fused)
        {
            V near[4];
            if (pointsInWindows<S>(lines, i0, near))
                return interpolate<fused>(near[0], near[1], near[2], near[3], frac);
        }
        constexpr size_t quarters = sizeof(V) / sizeof(Float4);
        std::array<std::array<Float4, quarters>, 4> points; // [point][quarter]
        for (size_t q = 0; q < quarters; ++q)
            lines[q * sets / quarters]->pointsAt(fastmath::part<fastmath::Int4>(i0, static_cast<int>(q)), points[0][q], points[1][q],
                                                 points[2][q], points[3][q]);
        return interpolate<fused>(fastmath::fromParts(points[0]), fastmath::fromParts(points[1]), fastmath::fromParts(points[2]),
                                  fastmath::fromParts(points[3]), frac);
    }
    JORV_END_WIDE_VECTOR_HELPERS
};
} // namespace jorv::qnt
