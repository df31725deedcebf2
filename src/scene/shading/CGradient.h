#pragma once

#include "scene/shading/CPeg.h"

#include <Imath/ImathColor.h>
#include <Imath/ImathVec.h>

#include <string>
#include <vector>

// A colour ramp over positions 0 to 1: a start peg at 0, an end peg at 1, up to 32 ordinary pegs
// between them sorted by position, and a background peg that may replace the colour at exactly
// 0. The grey Bezier method turns the pegs' grey levels (their blue bytes) into a smooth curve
// through them, precomputed into a table.
class CGradient
{
public:
    enum InterpolationMethod
    {
        IM_LINEAR = 0,
        IM_STEP = 1,
        IM_COSINE = 4,
        BezierGrayscale = 10,
    };

    enum InterpolationColourSpace
    {
        ICS_RGB = 0,
        ICS_HUE_CLOCKWISE = 1,
        ICS_HUE_ANTICLOCKWISE = 2,
    };

    // Peg indices besides the ordinary 0 to count - 1.
    static constexpr int sm_nNoPeg = -1;
    static constexpr int sm_nEndPeg = -2;
    static constexpr int sm_nStartPeg = -3;
    static constexpr int sm_nBackgroundPeg = -4;

    static constexpr int sm_nMaxPegCount = 32;
    static constexpr int sm_nBezierApproximationPoints = 1024;

    // Interpolates between colour a at position pa and colour b at pb, for position x.
    typedef void (*InterpolationProc)(unsigned long a, unsigned long b, float x, float pa,
                                      float pb, Imath::Color3f& out,
                                      InterpolationColourSpace space);

    CGradient();
    CGradient(unsigned long startColour, unsigned long endColour);
    CGradient(const CGradient& other);
    CGradient& operator=(const CGradient& other);
    virtual ~CGradient() = default;

    int GetPegCount() const { return m_nPegCount; }
    int GetUpperPegBound() const { return m_nPegCount - 1; }
    // Adds an ordinary peg (position clamped to 0..1); its index after sorting, or -1 when the
    // gradient already holds 32 pegs.
    int AddPeg(unsigned long colour, float position);
    int AddPeg(const CPeg& peg);
    // Removes ordinary peg index; the grey curve is left as it was.
    void RemovePeg(int index);
    // The start (-3), end (-2) or an ordinary peg; a peg with id -1 for other indices.
    CPeg GetPeg(int index) const;
    // Changes a peg (the grey curve is left as it was). For the start and end pegs only the
    // colour, answering -1; for an ordinary peg colour and position, answering its index after
    // re-sorting (the overload taking a peg answers the index of that peg's id). -1 for
    // invalid indices, which change nothing.
    int SetPeg(int index, const CPeg& peg);
    int SetPeg(int index, unsigned long colour, float position);
    // The ordinary peg that starts the interval holding the position, -3 before the first peg,
    // -1 when none does.
    int IndexFromPos(float position) const;
    int IndexFromId(unsigned id) const;
    void SortPegs();
    // No pegs, white start and end, start peg selected.
    void Reset();

    int GetCurrentlySelectedPeg() const { return m_nCurrentlySelectedPeg; }
    // Values at or above the peg count are refused.
    void SetCurrentlySelectedPeg(int index);

    InterpolationMethod GetInterpolationMethod() const { return m_eInterpolationMethod; }
    // Regenerates the grey curve, which only the grey method keeps.
    void SetInterpolationMethod(InterpolationMethod method);
    InterpolationColourSpace GetInterpolationColourSpace() const { return m_eInterpolationColourSpace; }
    void SetInterpolationColourSpace(InterpolationColourSpace space) { m_eInterpolationColourSpace = space; }
    int GetQuantization() const { return m_nQuantisation; }
    // -1 for none, else the number of equal steps positions are snapped to.
    void SetQuantization(int steps) { m_nQuantisation = steps; }

    // The colour at a position, each channel within 0..1.
    void ColourFromPosition(float position, float& r, float& g, float& b) const;
    // The same packed 0x00RRGGBB.
    unsigned long ColourFromPosition(float position) const;
    // Two-stop interpolation (linear, step and cosine methods); nothing for the grey method.
    void ColourFromPosition2Point(float position, Imath::Color3f& colour) const;
    // The grey curve at a position, 0 to 255; 0 unless the method is BezierGrayscale.
    float ColourFromPosition4Point(float position) const;
    InterpolationProc GetInterpolationProc() const;

    static void InterpolateLinear(unsigned long a, unsigned long b, float x, float pa, float pb,
                                  Imath::Color3f& out, InterpolationColourSpace space);
    static void InterpolateFlatStart(unsigned long a, unsigned long b, float x, float pa,
                                     float pb, Imath::Color3f& out, InterpolationColourSpace space);
    static void InterpolateCosine(unsigned long a, unsigned long b, float x, float pa, float pb,
                                  Imath::Color3f& out, InterpolationColourSpace space);
    static void InterpolateHSLClockwise(unsigned long a, unsigned long b, float x, float pa,
                                        float pb, Imath::Color3f& out,
                                        InterpolationColourSpace space);
    static void InterpolateHSLAntiClockwise(unsigned long a, unsigned long b, float x, float pa,
                                            float pb, Imath::Color3f& out,
                                            InterpolationColourSpace space);

    // Appends the gradient's elements (no enclosing node); the containing record places them.
    bool SaveProjectToStream(std::string& text) const;
    // Reads the elements written by a project of the given version; false for a missing
    // mandatory element or a value outside the model (more than 32 pegs, unknown method,
    // colour space or quantisation).
    bool LoadProjectFromStream(const char** cursor, int version);

    // Entries of the grey curve's table in use.
    int GetBezierValueCount() const { return m_nBezierControlPointsUsed; }

private:
    friend class CGradientLocker;

    void AssignFrom(const CGradient& other);
    int AppendPeg(const CPeg& peg);
    void SortPegs(int lo, int hi);
    // Under quantisation, the centre of the step holding the position.
    float QuantisedPosition(float position) const;

    void GenerateBezierMembers();
    void CalculateApproxBezierPoints();
    void GenerateInterpolatedBezierValues();

    // sm_nBezierApproximationPoints entries each while the method is BezierGrayscale, else
    // empty.
    std::vector<Imath::V2f> m_vBezierAppromationPoints;
    std::vector<float> m_afBezierValues;
    int m_nBezierControlPointsUsed = 0;
    int m_nBezierApproximationPointsUsed = 0;
    std::vector<Imath::V2f> m_pBezierControlPoints;
    std::vector<Imath::V2f> m_pBezierDataPoints;
    std::vector<float> m_pfDiagonal;
    std::vector<float> m_pfLower;
    int m_nBezierControlPointCount = 0;

    int m_nPegCount = 0;
    CPeg m_aPegs[sm_nMaxPegCount];
    CPeg m_StartPeg;
    CPeg m_EndPeg;
    CPeg m_BackgroundPeg;
    bool m_bUseBackground = false;
    int m_nQuantisation = -1;
    InterpolationMethod m_eInterpolationMethod = IM_COSINE;
    InterpolationColourSpace m_eInterpolationColourSpace = ICS_RGB;
    int m_nCurrentlySelectedPeg = sm_nStartPeg;
};
