/*
 * Hosts a slider set of two rows, for the wattage and the opacity of a picture light. The getters
 * read the rows directly, while the setters go through the set by row index and repaint it. Before
 * Startup the getters return 0 and the setters are ignored.
 */
#include "panels/CPhotoNodeSliders.h"

#include "kit/CSlider.h"
#include "kit/CSliderSet.h"
#include "kit/CZarimGridLayout.h"

namespace {

// The order counts: Startup takes row 0 as Value and row 1 as Alpha, and the setters use the same
// indices.
const CSlider g_photoRows[] = {
    {0, 0.0f, 0.0f, 0.0f, 1000.0f, 0, 0, 0, 0, 0, 0, true, 10000.0f, 0, 10.0f, false,
     "Set peak wattage of picture light node", "Value"},
    {1, 0.0f, 0.0f, 0.0f, 100.0f, 0, 0, 0, 0, 0, 0, false, 0.0f, 0, 1.0f, false,
     "Set overall opacity of picture light node", "Alpha"},
};

} // namespace

CPhotoNodeSliders::CPhotoNodeSliders(QWidget* parent, const QPoint& position,
                                     ISliderSetHandler& handler)
    : QWidget(parent), m_pSliderSet(nullptr), m_pSliders(nullptr), m_pValueSlider(nullptr),
      m_pAlphaSlider(nullptr), m_handler(handler)
{
    move(position);
}

CPhotoNodeSliders::~CPhotoNodeSliders()
{
    // The set holds a pointer to the rows, so it goes before them. A destroyed QWidget leaves its
    // parent, so the base class does not delete it again.
    delete m_pSliderSet;
    delete[] m_pSliders;
}

bool CPhotoNodeSliders::Startup()
{
    if (m_pSliders)
        return m_pSliderSet != nullptr;
    // Each instance needs its own copy, because the rows carry the current values.
    m_pSliders = new CSlider[2]{g_photoRows[0], g_photoRows[1]};
    m_pValueSlider = &m_pSliders[0];
    m_pAlphaSlider = &m_pSliders[1];
    m_pSliderSet = new CSliderSet(nullptr, QPoint(0, 0), m_pSliders, 2, true, QColor(30, 30, 30),
                                  m_handler, true);
    new CZarimGridLayout(this, m_pSliderSet);
    // The rows stay inactive until SetActive(true).
    m_pSliderSet->SetActive(false);
    return true;
}

float CPhotoNodeSliders::GetBulbWattage() const
{
    return m_pValueSlider ? m_pValueSlider->GetCurrentValue() : 0.0f;
}

float CPhotoNodeSliders::GetBulbOpacity() const
{
    return m_pAlphaSlider ? m_pAlphaSlider->GetCurrentValue() : 0.0f;
}

void CPhotoNodeSliders::SetBulbWattage(float value)
{
    if (m_pSliderSet) {
        m_pSliderSet->Initialise(0, value);
        m_pSliderSet->repaint();
    }
}

void CPhotoNodeSliders::SetBulbOpacity(float value)
{
    if (m_pSliderSet) {
        m_pSliderSet->Initialise(1, value);
        m_pSliderSet->repaint();
    }
}

void CPhotoNodeSliders::ToggleBrightnessOpacitySliders(bool show)
{
    if (m_pSliderSet)
        m_pSliderSet->setVisible(show);
}

void CPhotoNodeSliders::SetActive(bool active)
{
    if (m_pSliderSet)
        m_pSliderSet->SetActive(active);
}
