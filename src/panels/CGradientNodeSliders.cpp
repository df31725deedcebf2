/*
 * Puts a wattage row above a nested CGradientDescSliders and passes the placement calls straight
 * on to it. Both parts are given the same handler. The nested widget exists from the constructor
 * on, so calls to it need no null test, whereas the wattage row appears only in Startup and is
 * tested before use.
 */
#include "panels/CGradientNodeSliders.h"

#include "kit/CSlider.h"
#include "kit/CSliderSet.h"
#include "kit/CZarimGridLayout.h"
#include "panels/CGradientDescSliders.h"

namespace {

const CSlider g_valueRow = {0, 0.0f, 0.0f, 0.0f, 1000.0f, 0, 0, 0, 0, 0, 0, true, 10000.0f, 0,
                            10.0f, false, "Set peak wattage of picture light node", "Value"};

} // namespace

CGradientNodeSliders::CGradientNodeSliders(QWidget* parent, const QPoint& position,
                                           ISliderSetHandler& handler)
    : QWidget(parent), m_pSliderSet(nullptr), m_pSliders(nullptr),
      m_pDescSliders(new CGradientDescSliders(this, position, handler)), m_handler(handler)
{
    move(position);
}

// The nested placement widget is not deleted here: it is a child of this widget, so QWidget's
// destructor removes it. The set is deleted before the row it points to.
CGradientNodeSliders::~CGradientNodeSliders()
{
    delete m_pSliderSet;
    delete[] m_pSliders;
}

bool CGradientNodeSliders::Startup()
{
    if (m_pSliders)
        return m_pSliderSet != nullptr;
    // A single row is still allocated as an array, to match the delete[] in the destructor.
    m_pSliders = new CSlider[1]{g_valueRow};
    m_pSliderSet = new CSliderSet(nullptr, QPoint(0, 0), m_pSliders, 1, true, QColor(30, 30, 30),
                                  m_handler, true);
    // The nested widget has to build its own rows before it can be shown; if it fails, no layout
    // is made.
    if (!m_pDescSliders->Startup())
        return false;
    auto* layout = new CZarimGridLayout(this);
    layout->addWidget(m_pSliderSet, 1, 1);
    layout->addWidget(m_pDescSliders, 2, 1);
    m_pSliderSet->SetActive(false);
    m_pDescSliders->SetActive(false);
    return true;
}

float CGradientNodeSliders::GetBulbWattage() const
{
    return m_pSliders ? m_pSliders[0].GetCurrentValue() : 0.0f;
}

void CGradientNodeSliders::SetBulbWattage(float value)
{
    if (m_pSliderSet) {
        m_pSliderSet->Initialise(0, value);
        m_pSliderSet->repaint();
    }
}

float CGradientNodeSliders::GetRotation() const
{
    return m_pDescSliders->GetRotation();
}

float CGradientNodeSliders::GetPosX() const
{
    return m_pDescSliders->GetPosX();
}

float CGradientNodeSliders::GetPosY() const
{
    return m_pDescSliders->GetPosY();
}

float CGradientNodeSliders::GetGradLength() const
{
    return m_pDescSliders->GetGradLength();
}

void CGradientNodeSliders::SetRotation(float degrees)
{
    m_pDescSliders->SetRotation(degrees);
}

void CGradientNodeSliders::SetPosX(float value)
{
    m_pDescSliders->SetPosX(value);
}

void CGradientNodeSliders::SetPosY(float value)
{
    m_pDescSliders->SetPosY(value);
}

void CGradientNodeSliders::SetGradLength(float value)
{
    m_pDescSliders->SetGradLength(value);
}

// Both calls only queue a paint event, unlike the immediate repaint in SetBulbWattage.
void CGradientNodeSliders::Update()
{
    m_pDescSliders->update();
    update();
}

// Only the wattage row is shown or hidden; the placement rows stay as they are.
void CGradientNodeSliders::ToggleBrightnessOpacitySliders(bool show)
{
    if (m_pSliderSet)
        m_pSliderSet->setVisible(show);
}

void CGradientNodeSliders::SetActive(bool active)
{
    if (m_pSliderSet)
        m_pSliderSet->SetActive(active);
    m_pDescSliders->SetActive(active);
}
