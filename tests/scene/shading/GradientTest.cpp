/*
 * Tests CGradient from three sides: the colour at a position, the editing of pegs, and the project
 * record. Start and end pegs are fixed at 0 and 1, with up to 32 pegs between them sorted by
 * position, so an index can change with an edit while the id stays. A lookup clamps the position,
 * snaps it to a step centre if quantisation is on, and blends the stops around it by method and
 * colour space; the grey Bezier method reads a table of values instead. Record tests build text
 * with RecordText and load it through a cursor that the loader moves forward.
 */
#include "scene/shading/CGradient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <tuple>

namespace {

Imath::Color3f At(const CGradient& gradient, float position)
{
    Imath::Color3f c;
    gradient.ColourFromPosition(position, c.x, c.y, c.z);
    return c;
}

void ExpectColour(const Imath::Color3f& actual, const Imath::Color3f& expected, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4) << what;
}

// The elements of a gradient record, for tests that edit single values.
struct RecordText
{
    // The defaults describe a valid record without pegs: black to white (16777215 is 0xFFFFFF) and
    // no quantisation. The values are strings, so a test can write any text, such as the
    // 4294967295 used for the type below.
    std::string background = "0", start = "0", end = "16777215", useBackground = "false";
    std::string quantisation = "-1", mode = "4", type = "0", selection = "-3";
    std::string pegs;
    int pegCount = 0;

    // Adds a peg and counts it, and returns the record so that calls can be chained. Tests that
    // need a wrong count or an incomplete peg change the fields or the finished text directly.
    RecordText& Peg(const std::string& colour, const std::string& position)
    {
        pegs += "<peg><colour>" + colour + "</colour>\n<position>" + position + "</position>\n</peg>";
        ++pegCount;
        return *this;
    }

    std::string Text(bool withSelection = true) const
    {
        std::string t = "<backgroundcolour>" + background + "</backgroundcolour>\n<startpegcolour>" + start
            + "</startpegcolour>\n<endpegcolour>" + end + "</endpegcolour>\n<usebackground>"
            + useBackground + "</usebackground>\n<quantisation>" + quantisation
            + "</quantisation>\n<interpolationmode>" + mode + "</interpolationmode>\n<interpolationtype>"
            + type + "</interpolationtype>\n";
        if (withSelection)
            t += "<currentUiPegSelection>" + selection + "</currentUiPegSelection>\n";
        return t + "<pegcount>" + std::to_string(pegCount) + "</pegcount>\n" + pegs;
    }
};

bool Load(CGradient& gradient, const std::string& text, int version = 26)
{
    // The cursor is local, so the place where the loader stopped is lost. The test that reads two
    // records in a row calls LoadProjectFromStream itself.
    const char* cursor = text.c_str();
    return gradient.LoadProjectFromStream(&cursor, version);
}

TEST(Gradient, DefaultIsACosineRampFromBlackToWhite)
{
    CGradient gradient;
    EXPECT_EQ(gradient.GetInterpolationMethod(), CGradient::IM_COSINE);
    EXPECT_EQ(gradient.GetInterpolationColourSpace(), CGradient::ICS_RGB);
    EXPECT_EQ(gradient.GetQuantization(), -1);
    EXPECT_EQ(gradient.GetCurrentlySelectedPeg(), CGradient::sm_nStartPeg);
    ExpectColour(At(gradient, 0.0f), Imath::Color3f(0.0f), "at 0");
    ExpectColour(At(gradient, 0.5f), Imath::Color3f(0.5f), "at 0.5");
    ExpectColour(At(gradient, 1.0f), Imath::Color3f(1.0f), "at 1");
    // 0.5 * 255 = 127.5 is truncated to 127, 0x7F, and not rounded up to 0x80.
    EXPECT_EQ(gradient.ColourFromPosition(0.5f), 0x7F7F7Ful);
    EXPECT_EQ(gradient.ColourFromPosition(1.0f), 0xFFFFFFul);
}

TEST(Gradient, ColoursByMethodAndColourSpace)
{
    typedef CGradient G;
    // Hues: 0xCC00FF is 0.8, 0xCCFF00 is 0.2.
    struct Case {
        G::InterpolationMethod method; G::InterpolationColourSpace space;
        unsigned long start, end; bool redBluePegs; float position; Imath::Color3f expected;
    };
    // The pegs are red at 0.25 and blue at 0.75. Position 0.1 is 0.1 / 0.25 = 0.4 of the way from
    // black to red. Step takes the last stop at or before the position, so 0.24999 is still black.
    // Clockwise lets the hue grow and wrap: from 0.8 to 0.2 is a way of 0.4, giving 0.9 at a
    // quarter and 1.0, red, half way. Anticlockwise lets it fall, so the same ends give 0.5, cyan,
    // half way.
    const Case cases[] = {
        {G::IM_LINEAR, G::ICS_RGB, 0, 0xFFFFFF, true, 0.5f, {0.5f, 0.0f, 0.5f}},
        {G::IM_LINEAR, G::ICS_RGB, 0, 0xFFFFFF, true, 0.1f, {0.4f, 0.0f, 0.0f}},
        {G::IM_LINEAR, G::ICS_RGB, 0, 0xFFFFFF, true, 0.875f, {0.5f, 0.5f, 1.0f}},
        {G::IM_LINEAR, G::ICS_RGB, 0, 0xFFFFFF, false, 0.25f, {0.25f, 0.25f, 0.25f}},
        {G::IM_STEP, G::ICS_RGB, 0, 0xFFFFFF, true, 0.25f, {1.0f, 0.0f, 0.0f}},
        {G::IM_STEP, G::ICS_RGB, 0, 0xFFFFFF, true, 0.24999f, {0.0f, 0.0f, 0.0f}},
        {G::IM_STEP, G::ICS_RGB, 0, 0xFFFFFF, true, 0.7f, {1.0f, 0.0f, 0.0f}},
        {G::IM_COSINE, G::ICS_RGB, 0, 0xFFFFFF, false, 0.25f,
         Imath::Color3f(float((1 - std::cos(M_PI / 4)) / 2))},
        {G::IM_LINEAR, G::ICS_HUE_CLOCKWISE, 0xCC00FF, 0xCCFF00, false, 0.5f, {1.0f, 0.0f, 0.0f}},
        {G::IM_LINEAR, G::ICS_HUE_CLOCKWISE, 0xCC00FF, 0xCCFF00, false, 0.25f, {1.0f, 0.0f, 0.6f}},
        {G::IM_LINEAR, G::ICS_HUE_ANTICLOCKWISE, 0xCC00FF, 0xCCFF00, false, 0.5f, {0.0f, 1.0f, 1.0f}},
        {G::IM_LINEAR, G::ICS_HUE_ANTICLOCKWISE, 0xCCFF00, 0xCC00FF, false, 0.5f, {1.0f, 0.0f, 0.0f}},
        {G::IM_COSINE, G::ICS_HUE_CLOCKWISE, 0xCC00FF, 0xCCFF00, false, 0.5f, {1.0f, 0.0f, 0.0f}},
        {G::IM_COSINE, G::ICS_HUE_ANTICLOCKWISE, 0xCC00FF, 0xCCFF00, false, 0.5f, {0.0f, 1.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        CGradient gradient(c.start, c.end);
        gradient.SetInterpolationMethod(c.method);
        gradient.SetInterpolationColourSpace(c.space);
        if (c.redBluePegs) {
            gradient.AddPeg(0xFF0000, 0.25f);
            gradient.AddPeg(0x0000FF, 0.75f);
        }
        ExpectColour(At(gradient, c.position), c.expected,
                     "method " + std::to_string(c.method) + " space " + std::to_string(c.space)
                         + " at " + std::to_string(c.position));
    }
}

TEST(Gradient, CoincidentStopsGiveTheFirstStopsColour)
{
    typedef CGradient G;
    // Both stops and the position are 0.5 in the call below, so the fraction between the stops
    // would be 0 / 0 and needs a case of its own.
    for (G::InterpolationProc proc : {&G::InterpolateLinear, &G::InterpolateCosine,
                                      &G::InterpolateHSLClockwise, &G::InterpolateHSLAntiClockwise})
        for (G::InterpolationColourSpace space : {G::ICS_RGB, G::ICS_HUE_CLOCKWISE, G::ICS_HUE_ANTICLOCKWISE}) {
            // Starts at -1, which is no valid component, so a procedure that writes nothing fails.
            Imath::Color3f out(-1.0f);
            proc(0x336699, 0xFFFFFF, 0.5f, 0.5f, 0.5f, out, space);
            ExpectColour(out, Imath::Color3f(0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f), "coincident");
        }

    // A peg at 0 coincides with the start peg there.
    for (G::InterpolationMethod method : {G::IM_LINEAR, G::IM_COSINE})
        for (G::InterpolationColourSpace space : {G::ICS_RGB, G::ICS_HUE_CLOCKWISE, G::ICS_HUE_ANTICLOCKWISE}) {
            CGradient gradient(0x00FF00, 0xFFFFFF);
            gradient.SetInterpolationMethod(method);
            gradient.SetInterpolationColourSpace(space);
            gradient.AddPeg(0xFF0000, 0.0f);
            ExpectColour(At(gradient, 0.0f), Imath::Color3f(0.0f, 1.0f, 0.0f), "peg at 0");
        }
}

TEST(Gradient, QuantisationSnapsToTheCentreOfEachStep)
{
    for (CGradient::InterpolationMethod method : {CGradient::IM_LINEAR, CGradient::IM_COSINE}) {
        CGradient gradient;
        gradient.SetInterpolationMethod(method);
        const Imath::Color3f centre = At(gradient, 0.375f);
        // With 4 steps a position x becomes (floor(4x) + 0.5) / 4, so 0.3 gives (1 + 0.5) / 4 =
        // 0.375. At x = 1 the floor is 4, one step too many, and has to be held at 3, which gives
        // 0.875.
        gradient.SetQuantization(4);
        for (float x : {0.25f, 0.3f, 0.375f, 0.49f, 0.4999f})
            ExpectColour(At(gradient, x), centre, "quantised " + std::to_string(x));
        // The last step runs up to and including 1, and never leaves the ramp.
        CGradient plain;
        plain.SetInterpolationMethod(method);
        ExpectColour(At(gradient, 1.0f), At(plain, 0.875f), "quantised 1");
    }
}

TEST(Gradient, OutOfRangePositionsAreClamped)
{
    CGradient gradient;
    ExpectColour(At(gradient, -0.5f), Imath::Color3f(0.0f), "below");
    ExpectColour(At(gradient, 7.0f), Imath::Color3f(1.0f), "above");
    // NaN fails both x < 0 and x > 1, so a clamp made only of these two tests would let it
    // through.
    ExpectColour(At(gradient, std::nanf("")), Imath::Color3f(0.0f), "nan");
    // AddPeg clamps instead of refusing, and returns the index that the new peg has in sorted
    // order.
    EXPECT_EQ(gradient.AddPeg(0xFF0000, -0.3f), 0);
    EXPECT_EQ(gradient.GetPeg(0).m_fPosition, 0.0f);
    EXPECT_EQ(gradient.AddPeg(0x00FF00, 1.7f), 1);
    EXPECT_EQ(gradient.GetPeg(1).m_fPosition, 1.0f);
}

TEST(Gradient, BackgroundReplacesTheColourAtExactlyZero)
{
    RecordText record;
    record.background = "255";  // blue
    record.useBackground = "true";
    // The start peg is black, so full blue at 0 can only come from the background. At 0.0001 the
    // ramp has taken over again.
    for (const char* mode : {"0", "4", "10"}) {
        record.mode = mode;
        CGradient gradient;
        ASSERT_TRUE(Load(gradient, record.Text()));
        float r, g, b;
        gradient.ColourFromPosition(0.0f, r, g, b);
        EXPECT_FLOAT_EQ(b, 1.0f) << mode;
        gradient.ColourFromPosition(0.0001f, r, g, b);
        EXPECT_LT(b, 0.01f) << mode;
    }
}

TEST(Gradient, PegLimitIs32)
{
    CGradient gradient;
    for (int i = 0; i < 31; ++i)
        gradient.AddPeg(0x010101ul * i, i / 40.0f);
    // The 32nd peg is accepted but reports on stderr that the limit is reached; the 33rd, further
    // down, is refused with -1.
    testing::internal::CaptureStderr();
    EXPECT_GE(gradient.AddPeg(0x808080, 0.9f), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(" **** MAXED OUT GRADIENT PEG COUNT!!! ****"),
              std::string::npos);
    EXPECT_EQ(gradient.GetPegCount(), 32);
    const unsigned long before = gradient.ColourFromPosition(0.95f);
    EXPECT_EQ(gradient.AddPeg(0xFF0000, 0.95f), -1);
    EXPECT_EQ(gradient.GetPegCount(), 32);
    EXPECT_EQ(gradient.ColourFromPosition(0.95f), before);
}

TEST(Gradient, PegEditingByIndex)
{
    CGradient gradient;
    gradient.AddPeg(0xFF0000, 0.2f);
    const int green = gradient.AddPeg(0x00FF00, 0.6f);
    const CPeg greenPeg = gradient.GetPeg(green);

    // Moving green from 0.6 to 0.1 puts it ahead of red at 0.2, so its index changes from 1 to 0.
    // SetPeg returns the new index. An index held from before the call may now name another peg,
    // while the id still belongs to this one.
    EXPECT_EQ(gradient.SetPeg(green, 0x00FF00, 0.1f), 0);
    EXPECT_EQ(gradient.GetPeg(0).m_nId, greenPeg.m_nId);
    // For the start peg, -1 doesn't mean that nothing happened: the colour is taken, while the
    // position stays at 0.
    EXPECT_EQ(gradient.SetPeg(CGradient::sm_nStartPeg, 0x123456, 0.7f), -1);
    EXPECT_EQ(gradient.GetPeg(CGradient::sm_nStartPeg).m_nColour, 0x123456ul);
    EXPECT_EQ(gradient.GetPeg(CGradient::sm_nStartPeg).m_fPosition, 0.0f);
    EXPECT_EQ(gradient.SetPeg(5, 0x123456, 0.7f), -1);
    EXPECT_EQ(gradient.SetPeg(CGradient::sm_nBackgroundPeg, 0x123456, 0.7f), -1);
    EXPECT_EQ(gradient.GetPeg(7).m_nId, -1);

    // The stops are now the start peg at 0, green at 0.1 and red at 0.2. The answer is the stop to
    // the left of the position, except that beyond the last peg it is sm_nNoPeg and not 1.
    EXPECT_EQ(gradient.IndexFromPos(0.05f), CGradient::sm_nStartPeg);
    EXPECT_EQ(gradient.IndexFromPos(0.15f), 0);
    EXPECT_EQ(gradient.IndexFromPos(0.5f), CGradient::sm_nNoPeg);

    gradient.RemovePeg(0);
    gradient.RemovePeg(3);
    EXPECT_EQ(gradient.GetPegCount(), 1);
    EXPECT_EQ(gradient.GetPeg(0).m_nColour, 0xFF0000ul);

    gradient.SetCurrentlySelectedPeg(0);
    gradient.SetCurrentlySelectedPeg(1);
    EXPECT_EQ(gradient.GetCurrentlySelectedPeg(), 0);
    gradient.Reset();
    EXPECT_EQ(gradient.GetPegCount(), 0);
    EXPECT_EQ(gradient.GetCurrentlySelectedPeg(), CGradient::sm_nStartPeg);
    // Reset does not bring back the constructor's black to white ramp, which would be dark at 0.3.
    EXPECT_EQ(gradient.ColourFromPosition(0.3f), 0xFFFFFFul);
}

TEST(Gradient, SortingKeepsEachPegWhole)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int count : {5, 20, 32}) {
        CGradient gradient;
        for (int i = 0; i < count; ++i)
            gradient.AddPeg(0x10000ul * i + 3 * i, unit(random));
        std::map<int, std::pair<unsigned long, float>> byId;
        for (int i = 0; i < count; ++i) {
            const CPeg peg = gradient.GetPeg(i);
            byId[peg.m_nId] = {peg.m_nColour, peg.m_fPosition};
        }
        // Scramble through SetPeg, then sort again.
        for (int i = 0; i < count; ++i) {
            // SetPeg can change the order, so index i may name a peg that was already moved, and
            // another peg may be passed over. The map is therefore updated by id, with the peg
            // read afresh in each pass, and stays right in either case.
            const CPeg peg = gradient.GetPeg(i);
            byId[peg.m_nId].second = unit(random);
            gradient.SetPeg(i, peg.m_nColour, byId[peg.m_nId].second);
        }
        gradient.SortPegs();
        for (int i = 0; i < count; ++i) {
            const CPeg peg = gradient.GetPeg(i);
            // Checked with ASSERT first, because operator[] on the map would insert an entry for
            // an unknown id.
            ASSERT_EQ(byId.count(peg.m_nId), 1u);
            EXPECT_EQ(byId[peg.m_nId], std::make_pair(peg.m_nColour, peg.m_fPosition));
            if (i > 0) {
                EXPECT_LE(gradient.GetPeg(i - 1).m_fPosition, peg.m_fPosition);
            }
        }
    }
}

TEST(Gradient, CopiesKeepPegIdsAndSettings)
{
    CGradient gradient(0x112233, 0x445566);
    const int index = gradient.AddPeg(0xFF0000, 0.4f);
    const int id = gradient.GetPeg(index).m_nId;
    gradient.SetInterpolationMethod(CGradient::IM_STEP);
    gradient.SetQuantization(3);

    CGradient copy(gradient);
    // Inner pegs keep their ids in a copy, so an id taken from the original finds the same peg
    // here. The start peg is different: the copy has an id of its own for it.
    EXPECT_EQ(copy.IndexFromId(static_cast<unsigned>(id)), index);
    EXPECT_NE(copy.GetPeg(CGradient::sm_nStartPeg).m_nId, gradient.GetPeg(CGradient::sm_nStartPeg).m_nId);
    EXPECT_EQ(copy.GetPeg(CGradient::sm_nStartPeg).m_nColour, 0x112233ul);
    EXPECT_EQ(copy.GetInterpolationMethod(), CGradient::IM_STEP);
    EXPECT_EQ(copy.GetQuantization(), 3);

    CGradient assigned;
    const int startId = assigned.GetPeg(CGradient::sm_nStartPeg).m_nId;
    assigned = gradient;
    EXPECT_EQ(assigned.GetPeg(CGradient::sm_nStartPeg).m_nId, startId);
    EXPECT_EQ(assigned.IndexFromId(static_cast<unsigned>(id)), index);
    EXPECT_EQ(assigned.ColourFromPosition(0.7f), gradient.ColourFromPosition(0.7f));
}

TEST(Gradient, GreyBezierCurve)
{
    CGradient ramp;
    ramp.SetInterpolationMethod(CGradient::BezierGrayscale);
    EXPECT_EQ(ramp.GetBezierValueCount(), 1024);
    // The position is scaled to the table's last index: 0.5 * 1023 = 511.5, halfway between
    // entries 511 and 512. Entry i of this ramp is 255 * i / 1024, so the last one is about 254.75
    // and position 1 does not quite reach white.
    EXPECT_NEAR(ramp.ColourFromPosition4Point(0.5f), 255.0 * 511.5 / 1024, 1e-3);
    EXPECT_NEAR(ramp.ColourFromPosition4Point(1.0f), 255.0 * 1023 / 1024, 1e-3);
    float r, g, b;
    ramp.ColourFromPosition(1.0f, r, g, b);
    EXPECT_NEAR(b, 1023.0 / 1024, 1e-6);

    CGradient hump(0, 0);
    hump.SetInterpolationMethod(CGradient::BezierGrayscale);
    hump.AddPeg(0xFFFFFF, 0.5f);
    // The table length depends on the pegs, 1022 with this one against 1024 with none, so code
    // that walks the table has to ask for the count.
    EXPECT_EQ(hump.GetBezierValueCount(), 1022);
    EXPECT_NEAR(hump.ColourFromPosition4Point(0.0f), 0.0f, 1e-3);
    EXPECT_NEAR(hump.ColourFromPosition4Point(0.5f), 255.0f, 1.0f);
    // A smooth curve through 0, 255 and 0 could overshoot at the peak or the ends; the sweep
    // checks that it stays within 0..255.
    for (int i = 0; i <= 1000; ++i) {
        const float grey = hump.ColourFromPosition4Point(i / 1000.0f);
        EXPECT_GE(grey, 0.0f);
        EXPECT_LE(grey, 255.0f);
    }

    // Several pegs: the curve passes through each.
    CGradient wave(0, 0);
    wave.SetInterpolationMethod(CGradient::BezierGrayscale);
    wave.AddPeg(0xC0C0C0, 0.25f);
    wave.AddPeg(0x404040, 0.5f);
    wave.AddPeg(0x808080, 0.75f);
    EXPECT_NEAR(wave.ColourFromPosition4Point(0.25f), 192.0f, 2.0f);
    EXPECT_NEAR(wave.ColourFromPosition4Point(0.5f), 64.0f, 2.0f);
    EXPECT_NEAR(wave.ColourFromPosition4Point(0.75f), 128.0f, 2.0f);
}

TEST(Gradient, QuantisedGreyLookupStaysInsideItsTable)
{
    for (int steps : {1, 2, 3, 4, 7, 1000, 5000}) {
        CGradient gradient(0, 0xFFFFFF);
        gradient.SetInterpolationMethod(CGradient::BezierGrayscale);
        gradient.AddPeg(0x404040, 0.3f);
        CGradient plain(gradient);
        gradient.SetQuantization(steps);
        // The centre of the last step, for example 1 - 0.5 / 4 = 0.875 with 4 steps. Position 1
        // has to land there: one step further would be 1.125, past the end of the table.
        const float lastCentre = 1.0f - 0.5f / steps;
        for (float x : {0.999f, 0.99999f, 1.0f}) {
            const float grey = gradient.ColourFromPosition4Point(x);
            EXPECT_GE(grey, 0.0f);
            EXPECT_LE(grey, 255.0f);
            // The other positions may lie in an earlier step: with 5000 steps, 0.999 is in step
            // 4995 and the last is 4999.
            if (x == 1.0f) {
                EXPECT_NEAR(grey, plain.ColourFromPosition4Point(lastCentre), 1e-3) << steps;
            }
        }
    }
}

TEST(GradientRecord, RoundTrip)
{
    CGradient written(0x010203, 0x040506);
    written.AddPeg(0xFF8000, 0.3f);
    written.AddPeg(0x00FF80, 0.6f);
    written.SetInterpolationMethod(CGradient::IM_LINEAR);
    written.SetInterpolationColourSpace(CGradient::ICS_HUE_ANTICLOCKWISE);
    written.SetQuantization(5);
    written.SetCurrentlySelectedPeg(1);
    std::string text;
    ASSERT_TRUE(written.SaveProjectToStream(text));
    EXPECT_NE(text.find("<pegcount>2</pegcount>\n<peg><colour>16744448</colour>\n"
                        "<position>0.30000001</position>\n</peg><peg>"),
              std::string::npos);

    CGradient read;
    ASSERT_TRUE(Load(read, text));
    EXPECT_EQ(read.GetPegCount(), 2);
    EXPECT_EQ(read.GetPeg(1).m_nColour, 0x00FF80ul);
    EXPECT_FLOAT_EQ(read.GetPeg(0).m_fPosition, 0.3f);
    EXPECT_EQ(read.GetPeg(CGradient::sm_nStartPeg).m_nColour, 0x010203ul);
    EXPECT_EQ(read.GetPeg(CGradient::sm_nEndPeg).m_nColour, 0x040506ul);
    EXPECT_EQ(read.GetInterpolationMethod(), CGradient::IM_LINEAR);
    EXPECT_EQ(read.GetInterpolationColourSpace(), CGradient::ICS_HUE_ANTICLOCKWISE);
    EXPECT_EQ(read.GetQuantization(), 5);
    EXPECT_EQ(read.GetCurrentlySelectedPeg(), 1);
    for (float x : {0.0f, 0.1f, 0.45f, 0.8f, 1.0f})
        EXPECT_EQ(read.ColourFromPosition(x), written.ColourFromPosition(x)) << x;

    std::string again;
    read.SaveProjectToStream(again);
    EXPECT_EQ(again, text);
}

TEST(GradientRecord, RefusesValuesOutsideTheModel)
{
    struct Case { const char* what; RecordText record; };
    std::vector<Case> cases;
    RecordText base;
    RecordText many = base;
    for (int i = 0; i < 33; ++i)
        many.Peg("0", "0.5");
    cases.push_back({"33 pegs", many});
    for (const char* mode : {"2", "3", "5", "11", "-1"}) {
        RecordText r = base;
        r.mode = mode;
        cases.push_back({"mode", r});
    }
    // 4294967295 is 2^32 - 1, which turns into -1 in a signed 32-bit integer, so a check of the
    // upper bound alone might miss it.
    for (const char* type : {"3", "4294967295"}) {
        RecordText r = base;
        r.type = type;
        cases.push_back({"type", r});
    }
    // -1 stands for no quantisation and is the record's default, so only 0 and the values below -1
    // are out of range.
    for (const char* q : {"0", "-2"}) {
        RecordText r = base;
        r.quantisation = q;
        cases.push_back({"quantisation", r});
    }
    for (const Case& c : cases) {
        CGradient gradient;
        EXPECT_FALSE(Load(gradient, c.record.Text())) << c.what;
        EXPECT_LE(gradient.GetPegCount(), 32);
    }
    RecordText full = base;
    for (int i = 0; i < 32; ++i)
        full.Peg("0", "0.5");
    CGradient gradient;
    EXPECT_TRUE(Load(gradient, full.Text()));
    EXPECT_EQ(gradient.GetPegCount(), 32);
}

TEST(GradientRecord, OlderVersions)
{
    RecordText record;
    record.start = "255";
    record.end = "16711680";
    record.type = "2";
    record.Peg("65280", "0.5").Peg("255", "0.75");
    struct Case { int version; unsigned long start, end, secondPeg; CGradient::InterpolationColourSpace space; };
    // Version 16 has red and blue the other way round: 255 is read as 0xFF0000 there and as
    // 0x0000FF from 17 on, while green, 65280, is the same both ways. The type element, 2 for
    // anticlockwise, counts in version 21.
    const Case cases[] = {
        {16, 0xFF0000, 0x0000FF, 0xFF0000, CGradient::ICS_HUE_CLOCKWISE},
        {17, 0x0000FF, 0xFF0000, 0x0000FF, CGradient::ICS_HUE_CLOCKWISE},
        {21, 0x0000FF, 0xFF0000, 0x0000FF, CGradient::ICS_HUE_ANTICLOCKWISE},
    };
    for (const Case& c : cases) {
        CGradient gradient;
        // Before version 21 the colour space is left as it was.
        gradient.SetInterpolationColourSpace(CGradient::ICS_HUE_CLOCKWISE);
        ASSERT_TRUE(Load(gradient, record.Text(), c.version)) << c.version;
        EXPECT_EQ(gradient.GetPeg(CGradient::sm_nStartPeg).m_nColour, c.start) << c.version;
        EXPECT_EQ(gradient.GetPeg(CGradient::sm_nEndPeg).m_nColour, c.end) << c.version;
        EXPECT_EQ(gradient.GetPeg(0).m_nColour, 0x00FF00ul) << c.version;
        EXPECT_EQ(gradient.GetPeg(1).m_nColour, c.secondPeg) << c.version;
        EXPECT_EQ(gradient.GetInterpolationColourSpace(), c.space) << c.version;
    }
    RecordText noType = record;
    const std::string text = noType.Text();
    const std::string withoutType = text.substr(0, text.find("<interpolationtype>"))
        + text.substr(text.find("<currentUiPegSelection>"));
    CGradient gradient;
    // Version 20 loads without the type element, while version 21 requires it.
    EXPECT_TRUE(Load(gradient, withoutType, 20));
    EXPECT_FALSE(Load(gradient, withoutType, 21));
}

TEST(GradientRecord, OptionalAndBrokenElementsStayInsideTheirGradient)
{
    RecordText first;
    first.Peg("255", "0.5").Peg("65280", "0.25");
    RecordText second;
    second.selection = "1";
    second.Peg("16711680", "0.1").Peg("255", "0.2");
    // The first gradient has no selection and claims three pegs; its unsorted pegs are sorted.
    std::string firstText = first.Text(false);
    firstText.replace(firstText.find("<pegcount>2"), 11, "<pegcount>3");
    const std::string text = firstText + second.Text();

    // Both loads share this cursor, and the first has to leave it where the second record begins.
    // Looking past the first record for its missing selection or third peg would pick up the
    // second's selection of 1 or its red peg.
    const char* cursor = text.c_str();
    CGradient a, b;
    ASSERT_TRUE(a.LoadProjectFromStream(&cursor, 26));
    EXPECT_EQ(a.GetCurrentlySelectedPeg(), CGradient::sm_nStartPeg);
    ASSERT_EQ(a.GetPegCount(), 2);
    EXPECT_EQ(a.GetPeg(0).m_nColour, 0x00FF00ul);
    EXPECT_EQ(a.GetPeg(1).m_nColour, 0x0000FFul);
    ASSERT_TRUE(b.LoadProjectFromStream(&cursor, 26));
    EXPECT_EQ(b.GetCurrentlySelectedPeg(), 1);
    EXPECT_EQ(b.GetPegCount(), 2);

    // A peg without its position is skipped; a selection beyond the pegs is dropped.
    RecordText broken;
    broken.selection = "5";
    broken.pegs = "<peg><colour>255</colour>\n</peg>";
    // Counts the peg that has no position. Peg() then adds a second, whose 2.5 is clamped to 1, so
    // the record claims two pegs and yields one.
    broken.pegCount = 1;
    broken.Peg("65280", "2.5");
    CGradient c;
    ASSERT_TRUE(Load(c, broken.Text()));
    ASSERT_EQ(c.GetPegCount(), 1);
    EXPECT_EQ(c.GetPeg(0).m_nColour, 0x00FF00ul);
    EXPECT_EQ(c.GetPeg(0).m_fPosition, 1.0f);
    EXPECT_EQ(c.GetCurrentlySelectedPeg(), CGradient::sm_nStartPeg);

    // Unlike the selection, these elements are required. Changing the opening tag is enough to
    // hide one from the loader.
    for (const char* key : {"<endpegcolour>", "<quantisation>", "<pegcount>"}) {
        std::string missing = first.Text();
        missing.replace(missing.find(key), 1, "<x");
        CGradient d;
        EXPECT_FALSE(Load(d, missing)) << key;
    }
}

} // namespace
