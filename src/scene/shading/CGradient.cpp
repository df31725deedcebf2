/*
 * Turns a position from 0 to 1 into a colour, either by blending the two pegs around it or, for
 * the grey method, by reading a table sampled from a cubic spline. The lookups need the inner pegs
 * sorted by position; the start and end pegs stand outside that array at 0 and 1. AppendPeg leaves
 * sorting to its caller, which lets loading add many pegs and sort once. GenerateBezierMembers
 * derives the spline table from the pegs, so it has to run after the pegs are in order. Sorting
 * moves pegs about, which is why they are found again by id and not by index.
 */
#include "scene/shading/CGradient.h"

#include "scene/shading/CGradientLocker.h"
#include "scene/shading/PackedColour.h"
#include "scene/shading/RecordReading.h"

#include <Imath/ImathColorAlgo.h>

#include <algorithm>
#include <cmath>
#include <iostream>

std::atomic<int> CPeg::uniqueID{0};

namespace {

// First version that stores the interpolation colour space.
const int kColourSpaceVersion = 21;

// The negated test also sends NaN to 0, so a clamped position can be sorted and compared like any
// other.
float Clamp01(float value)
{
    if (!(value > 0.0f))
        return 0.0f;
    return value < 1.0f ? value : 1.0f;
}

double Channel(unsigned long colour, int shift)
{
    return static_cast<double>((colour >> shift) & 0xFFu);
}

Imath::V3d ToRGB(unsigned long colour)
{
    return Imath::V3d(PackedChannels(colour)) / 255.0;
}

Imath::V3d ToHSV(unsigned long colour)
{
    return Imath::rgb2hsv_d(ToRGB(colour));
}

void SetFromHSV(const Imath::V3d& hsv, Imath::Color3f& out)
{
    const Imath::V3d rgb = Imath::hsv2rgb_d(hsv);
    out = Imath::Color3f(static_cast<float>(rgb.x), static_cast<float>(rgb.y),
                         static_cast<float>(rgb.z));
}

void SetFromPacked(unsigned long colour, Imath::Color3f& out)
{
    const Imath::V3d rgb = ToRGB(colour);
    out = Imath::Color3f(static_cast<float>(rgb.x), static_cast<float>(rgb.y),
                         static_cast<float>(rgb.z));
}

// Saturation and value of a hue interpolation: linear in position.
double Linear(double a, double b, float x, float pa, float pb)
{
    return (a * (pb - x) + b * (x - pa)) / (pb - pa);
}

// Clockwise means rising hue. The end hue is moved by a whole turn when it lies the wrong way, and
// the result is wrapped back. Clockwise from 0.9 to 0.1, the end becomes 1.1, and three quarters
// of the way gives 1.05, which wraps to 0.05. Anticlockwise from 0.1 to 0.9, the end becomes -0.1,
// and the same point gives -0.05, which wraps to 0.95.
void InterpolateHue(unsigned long a, unsigned long b, float x, float pa, float pb,
                    Imath::Color3f& out, bool clockwise)
{
    // Pegs at one position would divide by zero below, so the first colour wins.
    if (pa == pb) {
        SetFromPacked(a, out);
        return;
    }
    const Imath::V3d hsvA = ToHSV(a);
    const Imath::V3d hsvB = ToHSV(b);
    double hueB = hsvB.x;
    if (clockwise && hueB < hsvA.x)
        hueB += 1.0;
    else if (!clockwise && hsvA.x < hueB)
        hueB -= 1.0;
    const double t = (x - pa) / static_cast<double>(pb - pa);
    double hue = hsvA.x + t * (hueB - hsvA.x);
    if (hue > 1.0)
        hue -= 1.0;
    else if (hue < 0.0)
        hue += 1.0;
    SetFromHSV(Imath::V3d(hue, Linear(hsvA.y, hsvB.y, x, pa, pb), Linear(hsvA.z, hsvB.z, x, pa, pb)),
               out);
}

} // namespace

CGradient::CGradient() : CGradient(0ul, 0xFFFFFFul) {}

// The unused slots of the array get ids too. The tables are built at once so that a new gradient
// can be evaluated without a further call.
CGradient::CGradient(unsigned long startColour, unsigned long endColour)
    : m_StartPeg(startColour, 0.0f, CPeg::NewId()),
      m_EndPeg(endColour, 1.0f, CPeg::NewId()),
      m_BackgroundPeg(0ul, 0.0f, CPeg::NewId())
{
    for (CPeg& peg : m_aPegs)
        peg.m_nId = CPeg::NewId();
    GenerateBezierMembers();
}

// The default constructor runs first to give this gradient its own fixed pegs, since AssignFrom
// takes just their colours.
CGradient::CGradient(const CGradient& other) : CGradient()
{
    AssignFrom(other);
}

CGradient& CGradient::operator=(const CGradient& other)
{
    if (this != &other)
        AssignFrom(other);
    return *this;
}

// The start, end and background pegs keep their own ids and positions. The spline tables are
// rebuilt from the copied pegs instead of being copied, so the method must be set before the last
// line.
void CGradient::AssignFrom(const CGradient& other)
{
    m_nPegCount = other.m_nPegCount;
    std::copy(other.m_aPegs, other.m_aPegs + other.m_nPegCount, m_aPegs);
    m_StartPeg.m_nColour = other.m_StartPeg.m_nColour;
    m_EndPeg.m_nColour = other.m_EndPeg.m_nColour;
    m_BackgroundPeg.m_nColour = other.m_BackgroundPeg.m_nColour;
    m_eInterpolationMethod = other.m_eInterpolationMethod;
    m_eInterpolationColourSpace = other.m_eInterpolationColourSpace;
    m_bUseBackground = other.m_bUseBackground;
    m_nQuantisation = other.m_nQuantisation;
    m_nCurrentlySelectedPeg = other.m_nCurrentlySelectedPeg;
    GenerateBezierMembers();
}

// The new peg can land anywhere after the sort, so its index is looked up by the id taken
// beforehand. A full array gives -1 and leaves the pegs as they were.
int CGradient::AddPeg(unsigned long colour, float position)
{
    const int id = CPeg::NewId();
    if (AppendPeg(CPeg(colour, Clamp01(position), id)) < 0)
        return -1;
    SortPegs();
    GenerateBezierMembers();
    return IndexFromId(static_cast<unsigned>(id));
}

// The id in the given peg is not used: the added peg gets a new one.
int CGradient::AddPeg(const CPeg& peg)
{
    return AddPeg(peg.m_nColour, peg.m_fPosition);
}

// Puts the peg last, whatever its position, and returns that slot. Callers must clamp the position
// first, then sort and rebuild the tables once they have added their pegs.
int CGradient::AppendPeg(const CPeg& peg)
{
    if (m_nPegCount >= sm_nMaxPegCount)
        return -1;
    // This append still succeeds and takes the last free slot; the next one is refused.
    if (m_nPegCount == sm_nMaxPegCount - 1)
        std::cerr << " **** MAXED OUT GRADIENT PEG COUNT!!! ****" << std::endl;
    m_aPegs[m_nPegCount] = peg;
    return m_nPegCount++;
}

void CGradient::RemovePeg(int index)
{
    if (index < 0 || index >= m_nPegCount)
        return;
    // Closing the gap keeps the remaining pegs in order, so no sort is needed. Copying forwards is
    // valid for the overlapping ranges because the target starts before the source.
    std::copy(m_aPegs + index + 1, m_aPegs + m_nPegCount, m_aPegs + index);
    --m_nPegCount;
}

// Returns a copy, so a change to it has to go back through SetPeg. An unknown index gives a black
// peg with id -1.
CPeg CGradient::GetPeg(int index) const
{
    if (index == sm_nStartPeg)
        return m_StartPeg;
    if (index == sm_nEndPeg)
        return m_EndPeg;
    if (index >= 0 && index < m_nPegCount)
        return m_aPegs[index];
    return CPeg(0ul, 0.0f, -1);
}

// The stored peg keeps its own id, while the index returned is that of the id in the peg passed
// in. The two agree when the caller edits a peg it got from GetPeg for the same index.
int CGradient::SetPeg(int index, const CPeg& peg)
{
    if (index != sm_nStartPeg && index != sm_nEndPeg && (index < 0 || index >= m_nPegCount))
        return -1;
    SetPeg(index, peg.m_nColour, peg.m_fPosition);
    return index < 0 ? -1 : IndexFromId(static_cast<unsigned>(peg.m_nId));
}

int CGradient::SetPeg(int index, unsigned long colour, float position)
{
    // The two end pegs are fixed in place, so the position is ignored and there is no array index
    // to return.
    if (index == sm_nStartPeg || index == sm_nEndPeg) {
        (index == sm_nStartPeg ? m_StartPeg : m_EndPeg).m_nColour = colour;
        return -1;
    }
    if (index < 0 || index >= m_nPegCount)
        return -1;
    m_aPegs[index].m_nColour = colour;
    m_aPegs[index].m_fPosition = Clamp01(position);
    // The id is saved before the sort because the peg may leave this slot. Moving the first of the
    // pegs 0.2, 0.5 and 0.8 to 0.6 returns index 1.
    const int id = m_aPegs[index].m_nId;
    SortPegs();
    return IndexFromId(static_cast<unsigned>(id));
}

int CGradient::IndexFromPos(float position) const
{
    if (m_nPegCount == 0)
        return sm_nNoPeg;
    const float x = Clamp01(position);
    if (x < m_aPegs[0].m_fPosition)
        return sm_nStartPeg;
    for (int i = 0; i + 1 < m_nPegCount; ++i)
        if (m_aPegs[i].m_fPosition <= x && x <= m_aPegs[i + 1].m_fPosition)
            return i;
    return sm_nNoPeg;
}

int CGradient::IndexFromId(unsigned id) const
{
    for (int i = 0; i < m_nPegCount; ++i)
        if (static_cast<unsigned>(m_aPegs[i].m_nId) == id)
            return i;
    return sm_nNoPeg;
}

void CGradient::SortPegs()
{
    if (m_nPegCount > 1)
        SortPegs(0, m_nPegCount - 1);
}

// A quicksort by position that leaves ranges of up to 13 pegs to an insertion sort. Pegs at equal
// positions keep their order in the insertion sort, but partitioning a longer range may exchange
// them.
void CGradient::SortPegs(int lo, int hi)
{
    while (lo < hi) {
        if (hi - lo < 13) {
            for (int i = lo + 1; i <= hi; ++i) {
                const CPeg peg = m_aPegs[i];
                int j = i;
                for (; j > lo && m_aPegs[j - 1].m_fPosition > peg.m_fPosition; --j)
                    m_aPegs[j] = m_aPegs[j - 1];
                m_aPegs[j] = peg;
            }
            return;
        }
        const int middle = lo + (hi - lo) / 2;
        // The pivot is lifted out and the first peg takes its place, which leaves slot lo free
        // until the pivot's final slot is known.
        const CPeg pivot = m_aPegs[middle];
        m_aPegs[middle] = m_aPegs[lo];
        int i = lo;
        int j = hi;
        for (;;) {
            ++i;
            while (i < j && pivot.m_fPosition >= m_aPegs[i].m_fPosition)
                ++i;
            // The bound j >= i stops this scan at lo at the lowest, so it can't leave the range
            // even when each peg is at or above the pivot.
            while (j >= i && m_aPegs[j].m_fPosition >= pivot.m_fPosition)
                --j;
            if (i >= j)
                break;
            std::swap(m_aPegs[i], m_aPegs[j]);
            --j;
        }
        // By now slot j holds a peg not above the pivot, or is lo itself, so it can move to the
        // front and give its slot to the pivot.
        m_aPegs[lo] = m_aPegs[j];
        m_aPegs[j] = pivot;
        // Recursing into the smaller part and looping over the larger one keeps the recursion
        // depth logarithmic, even for badly split ranges.
        if (j - lo < hi - j) {
            SortPegs(lo, j - 1);
            lo = j + 1;
        } else {
            SortPegs(j + 1, hi);
            hi = j - 1;
        }
    }
}

// The rebuild is needed because the grey tables exist just while the grey method is set; leaving
// that method frees them.
void CGradient::SetInterpolationMethod(InterpolationMethod method)
{
    m_eInterpolationMethod = method;
    GenerateBezierMembers();
}

// Both ends become white, unlike the black to white of a new gradient. The method, colour space,
// background and quantisation stay as they are.
void CGradient::Reset()
{
    m_nPegCount = 0;
    m_StartPeg.m_nColour = 0xFFFFFFul;
    m_EndPeg.m_nColour = 0xFFFFFFul;
    m_nCurrentlySelectedPeg = sm_nStartPeg;
    GenerateBezierMembers();
}

void CGradient::SetCurrentlySelectedPeg(int index)
{
    if (index < m_nPegCount)
        m_nCurrentlySelectedPeg = index;
}

// Snaps to the middle of one of m_nQuantisation equal steps; zero or less means no steps. With 4
// steps, 0.3 falls in step 1 and gives 0.25 + 0.125 = 0.375, and position 1 gives 0.875.
float CGradient::QuantisedPosition(float position) const
{
    if (m_nQuantisation <= 0)
        return position;
    const float steps = static_cast<float>(m_nQuantisation);
    // Position 1 belongs to the last step.
    const float step = std::min(std::trunc(position * steps), steps - 1.0f);
    return step / steps + 0.5f / steps;
}

void CGradient::ColourFromPosition(float position, float& r, float& g, float& b) const
{
    Imath::Color3f colour(0.0f);
    switch (m_eInterpolationMethod) {
    case IM_STEP:
        // The lookup counts a position on a peg as part of the span before it. The small push
        // moves it into the next span, so a step starts at its peg: with one peg at 0.5, position
        // 0.5 shows that peg's colour and not the start colour.
        ColourFromPosition2Point(std::min(Clamp01(position) + 0.00001f, 1.0f), colour);
        break;
    case BezierGrayscale:
        colour = Imath::Color3f(ColourFromPosition4Point(position) / 255.0f);
        break;
    default:
        ColourFromPosition2Point(position, colour);
        break;
    }
    r = colour.x;
    g = colour.y;
    b = colour.z;
}

unsigned long CGradient::ColourFromPosition(float position) const
{
    float channels[3];
    ColourFromPosition(position, channels[0], channels[1], channels[2]);
    unsigned long packed = 0;
    for (float channel : channels) {
        // Channels are cut down, not rounded, and red ends in the high byte: 1.0, 0.5 and 0 give
        // 255, 127 and 0, packed as 0xFF7F00. NaN fails both tests and becomes 0.
        const float value = channel * 255.0f;
        unsigned long byte = 0;
        if (value >= 255.0f)
            byte = 255;
        else if (value > 0.0f)
            byte = static_cast<unsigned long>(value);
        packed = (packed << 8) | byte;
    }
    return packed;
}

void CGradient::ColourFromPosition2Point(float position, Imath::Color3f& colour) const
{
    float x = Clamp01(position);
    // This test comes before quantisation, which would move 0 to the middle of the first step and
    // hide the background.
    if (x == 0.0f && m_bUseBackground) {
        SetFromPacked(m_BackgroundPeg.m_nColour, colour);
        return;
    }
    // The grey method has no two-peg formula, so the caller's colour is left untouched.
    if (m_eInterpolationMethod == BezierGrayscale)
        return;
    const InterpolationProc proc = GetInterpolationProc();
    x = QuantisedPosition(x);

    // Start from the whole range, then narrow it. With pegs at 0.2 and 0.8, 0.1 blends start to
    // peg 0, 0.5 blends peg 0 to peg 1, and 0.9 blends peg 1 to end.
    CPeg a(m_StartPeg.m_nColour, 0.0f, m_StartPeg.m_nId);
    CPeg b(m_EndPeg.m_nColour, 1.0f, m_EndPeg.m_nId);
    if (m_nPegCount > 0) {
        if (x <= m_aPegs[0].m_fPosition) {
            b = m_aPegs[0];
        } else if (x > m_aPegs[m_nPegCount - 1].m_fPosition) {
            a = m_aPegs[m_nPegCount - 1];
        } else {
            // An index of 0 or more comes with a following peg, so i + 1 stays inside the used
            // part of the array.
            const int i = IndexFromPos(x);
            if (i >= 0) {
                a = m_aPegs[i];
                b = m_aPegs[i + 1];
            } else {
                b = m_aPegs[0];
            }
        }
    }
    proc(a.m_nColour, b.m_nColour, x, a.m_fPosition, b.m_fPosition, colour,
         m_eInterpolationColourSpace);
}

// Gives a grey from 0 to 255, not 0 to 1. The table is read with linear interpolation: with 5
// entries, position 0.6 scales to 2.4, which is entry 2 plus 0.4 of the way to entry 3.
float CGradient::ColourFromPosition4Point(float position) const
{
    const float x = Clamp01(position);
    if (x == 0.0f && m_bUseBackground)
        return static_cast<float>(m_BackgroundPeg.m_nColour & 0xFFu);
    // The count is zero while another method is set, since the table is then empty.
    const int used = m_nBezierControlPointsUsed;
    if (used == 0)
        return 0.0f;
    const float last = static_cast<float>(used - 1);
    const float scaled = std::min(last * QuantisedPosition(x), last);
    const int i = std::min(static_cast<int>(scaled), used - 1);
    float value = m_afBezierValues[i];
    if (i < used - 1)
        value += (m_afBezierValues[i + 1] - m_afBezierValues[i]) * (scaled - static_cast<float>(i));
    // The spline can swing past the greys of its pegs, so its values may leave the byte range.
    return std::min(std::max(value, 0.0f), 255.0f);
}

// The colour space picks the function just for the default case; the cosine function handles it
// itself, and the step function has no use for it.
CGradient::InterpolationProc CGradient::GetInterpolationProc() const
{
    switch (m_eInterpolationMethod) {
    case IM_STEP:
        return InterpolateFlatStart;
    case IM_COSINE:
        return InterpolateCosine;
    default:
        if (m_eInterpolationColourSpace == ICS_RGB)
            return InterpolateLinear;
        if (m_eInterpolationColourSpace == ICS_HUE_CLOCKWISE)
            return InterpolateHSLClockwise;
        return InterpolateHSLAntiClockwise;
    }
}

void CGradient::InterpolateLinear(unsigned long a, unsigned long b, float x, float pa, float pb,
                                  Imath::Color3f& out, InterpolationColourSpace)
{
    // Besides avoiding a division by zero, the early returns give the exact peg colours at both
    // ends of the span.
    if (pa == pb || x == pa) {
        SetFromPacked(a, out);
        return;
    }
    if (x == pb) {
        SetFromPacked(b, out);
        return;
    }
    float channels[3];
    for (int c = 0; c < 3; ++c) {
        const int shift = 16 - 8 * c;
        // Weights each channel by the distance to the opposite peg. A red of 100 at 0.2 and 200 at
        // 0.6 gives (100 * 0.3 + 200 * 0.1) / 0.4 = 125 at position 0.3.
        channels[c] = static_cast<float>(
            (Channel(a, shift) * (pb - x) + Channel(b, shift) * (x - pa)) / (pb - pa) / 255.0);
    }
    out = Imath::Color3f(channels[0], channels[1], channels[2]);
}

void CGradient::InterpolateFlatStart(unsigned long a, unsigned long, float, float, float,
                                     Imath::Color3f& out, InterpolationColourSpace)
{
    SetFromPacked(a, out);
}

void CGradient::InterpolateCosine(unsigned long a, unsigned long b, float x, float pa, float pb,
                                  Imath::Color3f& out, InterpolationColourSpace space)
{
    if (pa == pb) {
        SetFromPacked(a, out);
        return;
    }
    const double t = (x - pa) / static_cast<double>(pb - pa);
    // Eases in and out of the pegs: t of 0.25 gives about 0.146, and 0.5 stays 0.5. In the hue
    // spaces this curve drives the hue alone, while saturation and value remain linear.
    const double c = (1.0 - std::cos(M_PI * t)) / 2.0;
    if (space == ICS_RGB) {
        const Imath::V3d rgb = ToRGB(a) * (1.0 - c) + ToRGB(b) * c;
        out = Imath::Color3f(static_cast<float>(rgb.x), static_cast<float>(rgb.y),
                             static_cast<float>(rgb.z));
        return;
    }
    const Imath::V3d hsvA = ToHSV(a);
    const Imath::V3d hsvB = ToHSV(b);
    double hue;
    // A turn is added to whichever hue must be the larger one, so the blend stays non-negative and
    // one subtraction wraps it. Anticlockwise from 0.1 to 0.9 with c = 0.25, 1.1 * 0.75 + 0.9 *
    // 0.25 = 1.05, which becomes 0.05.
    if (space == ICS_HUE_CLOCKWISE)
        hue = hsvB.x >= hsvA.x ? hsvA.x * (1.0 - c) + hsvB.x * c
                               : hsvA.x * (1.0 - c) + (hsvB.x + 1.0) * c;
    else
        hue = hsvA.x >= hsvB.x ? hsvA.x * (1.0 - c) + hsvB.x * c
                               : (hsvA.x + 1.0) * (1.0 - c) + hsvB.x * c;
    if (hue >= 1.0)
        hue -= 1.0;
    SetFromHSV(Imath::V3d(hue, Linear(hsvA.y, hsvB.y, x, pa, pb), Linear(hsvA.z, hsvB.z, x, pa, pb)),
               out);
}

void CGradient::InterpolateHSLClockwise(unsigned long a, unsigned long b, float x, float pa,
                                        float pb, Imath::Color3f& out, InterpolationColourSpace)
{
    InterpolateHue(a, b, x, pa, pb, out, true);
}

void CGradient::InterpolateHSLAntiClockwise(unsigned long a, unsigned long b, float x, float pa,
                                            float pb, Imath::Color3f& out,
                                            InterpolationColourSpace)
{
    InterpolateHue(a, b, x, pa, pb, out, false);
}

// Builds the grey table in three stages: data points from the pegs, spline control points, then
// samples of the curve. The pegs must already be sorted, because the sampling walks along the
// curve from left to right. Grey is the low byte of a peg's colour.
void CGradient::GenerateBezierMembers()
{
    const int n = m_nPegCount + 2;
    m_nBezierControlPointCount = n;
    m_pBezierDataPoints.assign(n, Imath::V2f(0.0f));
    m_pBezierControlPoints.assign(n, Imath::V2f(0.0f));
    m_pfDiagonal.assign(n, 4.0f);
    m_pfLower.assign(n, 1.0f);

    auto grey = [](const CPeg& peg) { return static_cast<float>(peg.m_nColour & 0xFFu); };
    m_pBezierDataPoints[0] = Imath::V2f(0.0f, grey(m_StartPeg));
    for (int i = 0; i < m_nPegCount; ++i)
        m_pBezierDataPoints[i + 1] = Imath::V2f(m_aPegs[i].m_fPosition, grey(m_aPegs[i]));
    m_pBezierDataPoints[n - 1] = Imath::V2f(1.0f, grey(m_EndPeg));

    // Only the grey curve reads the polyline and the table: a gradient of another method goes
    // without their 12 KB (a light holds some seventy gradients).
    if (m_eInterpolationMethod != BezierGrayscale) {
        // Swapping with an empty vector gives up the storage, which clear() would keep. The zero
        // counts then tell ColourFromPosition4Point that there is no table.
        std::vector<Imath::V2f>().swap(m_vBezierAppromationPoints);
        std::vector<float>().swap(m_afBezierValues);
        m_nBezierApproximationPointsUsed = 0;
        m_nBezierControlPointsUsed = 0;
        return;
    }
    m_vBezierAppromationPoints.assign(sm_nBezierApproximationPoints, Imath::V2f(0.0f));
    m_afBezierValues.assign(sm_nBezierApproximationPoints, 0.0f);
    // Two data points leave no inner control point to solve for, and the steps below would then
    // overwrite the end points. A straight ramp takes the place of the spline.
    if (m_nPegCount == 0) {
        const Imath::V2f& s0 = m_pBezierDataPoints[0];
        const Imath::V2f& s1 = m_pBezierDataPoints[1];
        for (int i = 0; i < sm_nBezierApproximationPoints; ++i) {
            m_vBezierAppromationPoints[i] =
                s0 + (s1 - s0) * (static_cast<float>(i) / sm_nBezierApproximationPoints);
            m_afBezierValues[i] = m_vBezierAppromationPoints[i].y;
        }
        m_nBezierApproximationPointsUsed = sm_nBezierApproximationPoints;
        m_nBezierControlPointsUsed = sm_nBezierApproximationPoints;
        return;
    }

    // Control points of the natural cubic spline through the data points: a tridiagonal system
    // for B1 to B(n-2), solved by elimination (the right sides held in the control points).
    const std::vector<Imath::V2f>& s = m_pBezierDataPoints;
    std::vector<Imath::V2f>& b = m_pBezierControlPoints;
    b[0] = s[0];
    b[n - 1] = s[n - 1];
    // Each row reads B(i-1) + 4 B(i) + B(i+1) = 6 S(i), and the known end points move to the right
    // side. With one peg of grey 200 between 0 and 100, B1 = (1200 - 0 - 100) / 4 = 275.
    for (int i = 1; i <= n - 2; ++i)
        b[i] = s[i] * 6.0f;
    b[1] -= s[0];
    b[n - 2] -= s[n - 1];
    // Row 1 needs no elimination, so the loop starts at 2. The diagonal goes 4, 3.75, 3.733 and
    // stays above 3.7, so no division here comes near zero.
    for (int r = 2; r <= n - 2; ++r) {
        m_pfLower[r] = 1.0f / m_pfDiagonal[r - 1];
        m_pfDiagonal[r] = 4.0f - m_pfLower[r];
        b[r] -= b[r - 1] * m_pfLower[r];
    }
    b[n - 2] /= m_pfDiagonal[n - 2];
    // Back substitution must run downwards, as each row uses the solved value after it. With one
    // peg the loop has nothing to do.
    for (int m = n - 3; m >= 1; --m)
        b[m] = (b[m] - b[m + 1]) / m_pfDiagonal[m];

    CalculateApproxBezierPoints();
    GenerateInterpolatedBezierValues();
}

void CGradient::CalculateApproxBezierPoints()
{
    const std::vector<Imath::V2f>& s = m_pBezierDataPoints;
    const std::vector<Imath::V2f>& b = m_pBezierControlPoints;
    const int segments = m_nBezierControlPointCount - 1;
    // Rounding down keeps all segments and the final point inside the table: for 101 points and 3
    // segments, 33 each make 99, plus 1. The peg limit must stay low enough that this is at least
    // 1, or the step below divides by zero.
    const int perSegment = (sm_nBezierApproximationPoints - 1) / segments;
    const float step = 1.0f / static_cast<float>(perSegment);
    int point = 0;
    for (int i = 0; i < segments; ++i) {
        // The inner Bezier points lie at one and two thirds between neighbouring spline control
        // points, which makes adjoining segments meet smoothly.
        const Imath::V2f c1 = (b[i] * 2.0f + b[i + 1]) / 3.0f;
        const Imath::V2f c2 = (b[i] + b[i + 1] * 2.0f) / 3.0f;
        float theta = 0.0f;
        // Each segment leaves out its own end, since the next one starts there; the last end point
        // is added after the loop.
        for (int k = 0; k < perSegment; ++k) {
            const float o = 1.0f - theta;
            m_vBezierAppromationPoints[point++] = s[i] * (o * o * o) + c1 * (3.0f * theta * o * o)
                + c2 * (3.0f * theta * theta * o) + s[i + 1] * (theta * theta * theta);
            theta = std::min(theta + step, 1.0f);
        }
    }
    m_vBezierAppromationPoints[point++] = s[segments];
    m_nBezierApproximationPointsUsed = point;
    m_nBezierControlPointsUsed = perSegment * segments;
}

// The curve's points are evenly spaced in its parameter, not in position. This resamples them at
// even positions, so that a lookup can compute its entry directly. It needs the polyline and both
// counts from CalculateApproxBezierPoints.
void CGradient::GenerateInterpolatedBezierValues()
{
    const int used = m_nBezierControlPointsUsed;
    const int points = m_nBezierApproximationPointsUsed;
    const Imath::V2f* polyline = m_vBezierAppromationPoints.data();
    // The first point not left of a sample only moves forward as the samples do.
    int p = 0;
    for (int j = 0; j < used; ++j) {
        const float sample = static_cast<float>(j) / static_cast<float>(used);
        while (p < points - 1 && polyline[p].x < sample)
            ++p;
        const Imath::V2f& a = polyline[p];
        const Imath::V2f& q = polyline[std::min(p + 1, points - 1)];
        // At the last point a and q are the same, so the numerator is 0 too and a divisor of 1
        // yields that point's grey.
        float divisor = q.x - a.x;
        if (divisor == 0.0f)
            divisor = 1.0f;
        m_afBezierValues[j] = a.y + (q.y - a.y) * (sample - a.x) / divisor;
    }
    // Pins the last entry to the end peg's grey, which position 1 reads when there is no
    // quantisation.
    m_afBezierValues[used - 1] = polyline[points - 1].y;
}

// The order matters to LoadProjectFromStream: the selection comes before the peg count, and the
// background colour opens each gradient. Peg ids are not written, so loaded pegs get new ones.
bool CGradient::SaveProjectToStream(std::string& text) const
{
    WriteDataString("backgroundcolour", static_cast<unsigned int>(m_BackgroundPeg.m_nColour), text);
    WriteDataString("startpegcolour", static_cast<unsigned int>(m_StartPeg.m_nColour), text);
    WriteDataString("endpegcolour", static_cast<unsigned int>(m_EndPeg.m_nColour), text);
    WriteDataString("usebackground", m_bUseBackground, text);
    WriteDataString("quantisation", m_nQuantisation, text);
    WriteDataString("interpolationmode", static_cast<unsigned int>(m_eInterpolationMethod), text);
    WriteDataString("interpolationtype", static_cast<unsigned int>(m_eInterpolationColourSpace), text);
    WriteDataString("currentUiPegSelection", m_nCurrentlySelectedPeg, text);
    WriteDataString("pegcount", static_cast<unsigned int>(m_nPegCount), text);
    for (int i = 0; i < m_nPegCount; ++i) {
        text += "<peg>";
        WriteDataString("colour", static_cast<unsigned int>(m_aPegs[i].m_nColour), text);
        WriteDataString("position", m_aPegs[i].m_fPosition, text);
        text += "</peg>";
    }
    return true;
}

bool CGradient::LoadProjectFromStream(const char** cursor, int version)
{
    const bool swapped = HoldsSwappedRedBlue(version);
    unsigned int colours[3] = {0, 0, 0};
    const char* const colourNames[3] = {"backgroundcolour", "startpegcolour", "endpegcolour"};
    // All three colours are read before one is stored, so a failure here leaves the gradient
    // unchanged. A later failure does not restore them.
    for (int i = 0; i < 3; ++i)
        if (!ReadDataString(cursor, colourNames[i], colours[i]))
            return false;
    CPeg* const targets[3] = {&m_BackgroundPeg, &m_StartPeg, &m_EndPeg};
    for (int i = 0; i < 3; ++i)
        targets[i]->m_nColour = swapped ? SwapRedBlue(colours[i]) : colours[i];

    bool useBackground = false;
    int quantisation = -1;
    unsigned int method = 0;
    if (!ReadDataString(cursor, "usebackground", useBackground)
        || !ReadDataString(cursor, "quantisation", quantisation)
        || !ReadDataString(cursor, "interpolationmode", method))
        return false;
    // Accepts -1 for no quantisation, or a positive number of steps; 0 and -2 are refused.
    if (quantisation == 0 || quantisation < -1)
        return false;
    // The number is checked before the cast so that no unknown method gets into the enum.
    if (method != IM_LINEAR && method != IM_STEP && method != IM_COSINE && method != BezierGrayscale)
        return false;
    m_bUseBackground = useBackground;
    m_nQuantisation = quantisation;
    m_eInterpolationMethod = static_cast<InterpolationMethod>(method);
    // Older records have no such element, so the gradient keeps the colour space it already has.
    if (version >= kColourSpaceVersion) {
        unsigned int space = 0;
        if (!ReadDataString(cursor, "interpolationtype", space) || space > ICS_HUE_ANTICLOCKWISE)
            return false;
        m_eInterpolationColourSpace = static_cast<InterpolationColourSpace>(space);
    }

    // The optional selection belongs to this gradient only when it comes before its peg count.
    const char* pegCountStart = nullptr;
    FindNextDataString(cursor, "pegcount", &pegCountStart);
    int selection = sm_nStartPeg;
    if (!ReadDataStringBefore(cursor, "currentUiPegSelection", selection, pegCountStart))
        selection = sm_nStartPeg;
    unsigned int count = 0;
    if (!ReadDataString(cursor, "pegcount", count) || count > sm_nMaxPegCount)
        return false;

    // Pegs are looked for only before the next gradient's elements.
    const char* nextGradient = nullptr;
    FindNextDataString(cursor, "backgroundcolour", &nextGradient);
    CGradientLocker locker(*this);
    for (unsigned int i = 0; i < count; ++i) {
        const char* pegEnd = FindRecordEnd(cursor, "peg");
        // A peg's end counts if it comes before the next gradient; otherwise that gradient's start
        // is the limit. This keeps a peg without an end from taking its values from the following
        // gradient.
        const char* limit = pegEnd && (!nextGradient || pegEnd < nextGradient) ? pegEnd : nextGradient;
        unsigned int colour = 0;
        float position = 0.0f;
        const bool hasColour = ReadDataStringBefore(cursor, "colour", colour, limit);
        const bool hasPosition = ReadDataStringBefore(cursor, "position", position, limit);
        // A peg lacking either value is left out without failing the load, so fewer pegs than the
        // stored count may result.
        if (hasColour && hasPosition)
            locker.AppendPeg(CPeg(swapped ? SwapRedBlue(colour) : colour, Clamp01(position),
                                  CPeg::NewId()));
        // The cursor moves on just for an end inside this gradient, so the next gradient's
        // elements remain to be read.
        if (limit == pegEnd && pegEnd)
            *cursor = pegEnd;
    }
    SortPegs();
    // Compared with the pegs really added, not the stored count, as some may have been left out.
    m_nCurrentlySelectedPeg = selection < m_nPegCount ? selection : sm_nStartPeg;
    GenerateBezierMembers();
    return true;
}

CPeg CGradientLocker::GetPeg(int index) const
{
    return m_rGradient.GetPeg(index);
}

// Neither sorts nor rebuilds the tables, so whoever adds pegs this way must do both afterwards, as
// LoadProjectFromStream does once after its loop.
int CGradientLocker::AppendPeg(const CPeg& peg)
{
    return m_rGradient.AppendPeg(peg);
}
