/*
 * Shows three slider rows for the sky content and carries values between them and the caller.
 * Startup copies the row table, builds one slider set over the copy and lays it out in the widget,
 * inactive. From then on the getters read the rows directly, while the setters go through the set
 * and repaint it.
 */
#include "panels/CSkyNodeSliders.h"

#include "kit/CSlider.h"
#include "kit/CSliderSet.h"
#include "kit/CZarimGridLayout.h"

namespace {

// Table order is the row number: Value and Set take 0 for elevation, 1 for turbidity and 2 for
// albedo, so a row moved here must move there too.
const CSlider g_skyRows[] = {
    {0, 15.0f, 15.0f, 0.0f, 90.0f, 0, 0, 0, 0, 0, 0, false, 0.0f, 2, 0.5f, true,
     "Set solar elevation", "Elevation"},
    {1, 1.0f, 1.0f, 1.0f, 10.0f, 0, 0, 0, 0, 0, 0, false, 0.0f, 2, 0.1f, true, "Set turbidity",
     "Turbidity"},
    {2, 0.0f, 0.0f, 0.0f, 1.0f, 0, 0, 0, 0, 0, 0, false, 0.0f, 2, 0.01f, true, "Set albedo",
     "Albedo"},
};

} // namespace

CSkyNodeSliders::CSkyNodeSliders(QWidget* parent, const QPoint& position,
                                 ISliderSetHandler& handler)
    : QWidget(parent), m_pSliderSet(nullptr), m_pSliders(nullptr), m_pElevationSlider(nullptr),
      m_pTurbiditySlider(nullptr), m_pAlbedoSlider(nullptr), m_handler(handler)
{
    move(position);
}

CSkyNodeSliders::~CSkyNodeSliders()
{
    // The set was built over the row array, so it goes before the rows do.
    delete m_pSliderSet;
    delete[] m_pSliders;
}

bool CSkyNodeSliders::Startup()
{
    // A repeated call builds nothing and reports the outcome of the first.
    if (m_pSliders)
        return m_pSliderSet != nullptr;
    m_pSliders = new CSlider[3]{g_skyRows[0], g_skyRows[1], g_skyRows[2]};
    m_pElevationSlider = &m_pSliders[0];
    m_pTurbiditySlider = &m_pSliders[1];
    m_pAlbedoSlider = &m_pSliders[2];
    m_pSliderSet = new CSliderSet(nullptr, QPoint(0, 0), m_pSliders, 3, true, QColor(30, 30, 30),
                                  m_handler, true);
    new CZarimGridLayout(this, m_pSliderSet);
    m_pSliderSet->SetActive(false);
    return true;
}

float CSkyNodeSliders::Value(unsigned row) const
{
    return m_pSliders ? m_pSliders[row].GetCurrentValue() : 0.0f;
}

void CSkyNodeSliders::Set(unsigned row, float value)
{
    if (m_pSliderSet) {
        m_pSliderSet->Initialise(row, value);
        m_pSliderSet->repaint();
    }
}

float CSkyNodeSliders::GetSolarElevation() const
{
    return Value(0);
}

float CSkyNodeSliders::GetTurbidity() const
{
    return Value(1);
}

float CSkyNodeSliders::GetAlbedo() const
{
    return Value(2);
}

void CSkyNodeSliders::SetSolarElevation(float degrees)
{
    Set(0, degrees);
}

void CSkyNodeSliders::SetTurbidity(float value)
{
    Set(1, value);
}

void CSkyNodeSliders::SetAlbedo(float value)
{
    Set(2, value);
}

void CSkyNodeSliders::SetActive(bool active)
{
    if (m_pSliderSet)
        m_pSliderSet->SetActive(active);
}
