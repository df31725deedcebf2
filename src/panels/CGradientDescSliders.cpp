/*
 * Shows the placement of a gradient as four rows of a single slider set, over a heap array that
 * this widget owns. The named getters and setters differ only in the row number they pass on, so
 * those numbers must follow the order of g_descRows. Nothing can be stored before Startup has made
 * the array and the set.
 */
#include "panels/CGradientDescSliders.h"

#include "kit/CSlider.h"
#include "kit/CSliderSet.h"
#include "kit/CZarimGridLayout.h"

namespace {

constexpr unsigned g_nRows = 4;

const CSlider g_descRows[g_nRows] = {
    {0, 0.0f, 0.0f, 0.0f, 360.0f, 0, 0, 0, 0, 0, 0, false, 0.0f, 2, 10.0f, true,
     "Set rotation of gradient", "Rotation"},
    {1, 0.0f, 0.0f, 0.0f, 1.0f, 0, 0, 0, 0, 0, 0, false, 0.0f, 2, 0.05f, true,
     "Set origin pos x", "Origin X"},
    {2, 0.0f, 0.0f, 0.0f, 1.0f, 0, 0, 0, 0, 0, 0, false, 0.0f, 2, 0.05f, true,
     "Set origin pos y", "Origin Y"},
    {3, 1.0f, 1.0f, 0.0f, 2.0f, 0, 0, 0, 0, 0, 0, false, 0.0f, 2, 0.1f, true,
     "Gradient length", "Extent"},
};

} // namespace

CGradientDescSliders::CGradientDescSliders(QWidget* parent, const QPoint& position,
                                           ISliderSetHandler& handler)
    : QWidget(parent), m_pSliderSet(nullptr), m_pSliders(nullptr), m_handler(handler)
{
    move(position);
}

CGradientDescSliders::~CGradientDescSliders()
{
    // The set goes first because it was given a pointer into the array freed on the next line.
    delete m_pSliderSet;
    delete[] m_pSliders;
}

bool CGradientDescSliders::Startup()
{
    if (m_pSliders)
        return m_pSliderSet != nullptr;
    // The copies are listed one by one, so a higher g_nRows also needs a further entry here.
    m_pSliders = new CSlider[g_nRows]{g_descRows[0], g_descRows[1], g_descRows[2], g_descRows[3]};
    m_pSliderSet = new CSliderSet(nullptr, QPoint(0, 0), m_pSliders, g_nRows, true,
                                  QColor(30, 30, 30), m_handler, true);
    new CZarimGridLayout(this, m_pSliderSet);
    m_pSliderSet->SetActive(false);
    return true;
}

// The row must be 0 to 3, as it is not checked. Before Startup the answer is 0 even for Extent,
// whose template starts at 1.
float CGradientDescSliders::RowValue(unsigned row) const
{
    return m_pSliders ? m_pSliders[row].GetCurrentValue() : 0.0f;
}

void CGradientDescSliders::SetRow(unsigned row, float value)
{
    // A value set before Startup is dropped, not kept for later.
    if (m_pSliderSet) {
        m_pSliderSet->Initialise(row, value);
        m_pSliderSet->repaint();
    }
}

float CGradientDescSliders::GetRotation() const
{
    return RowValue(0);
}

float CGradientDescSliders::GetPosX() const
{
    return RowValue(1);
}

float CGradientDescSliders::GetPosY() const
{
    return RowValue(2);
}

float CGradientDescSliders::GetGradLength() const
{
    return RowValue(3);
}

void CGradientDescSliders::SetRotation(float degrees)
{
    SetRow(0, degrees);
}

void CGradientDescSliders::SetPosX(float value)
{
    SetRow(1, value);
}

void CGradientDescSliders::SetPosY(float value)
{
    SetRow(2, value);
}

void CGradientDescSliders::SetGradLength(float value)
{
    SetRow(3, value);
}

void CGradientDescSliders::SetActive(bool active)
{
    if (m_pSliderSet)
        m_pSliderSet->SetActive(active);
}
