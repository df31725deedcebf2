/*
 * Builds a two-row slider panel and translates between what the rows display and the multipliers
 * callers pass in and read back. Startup has to run first: it creates the slider set that the
 * getters, the setters and SetActive all go through, and without it they answer 0 or do nothing.
 * The first row is held in percent and the second as a plain fraction, so only the first pair of
 * accessors scales.
 */
#include "panels/CSLMasterVisibilitySliders.h"

#include "kit/CSlider.h"
#include "kit/CSliderSet.h"
#include "kit/CZarimGridLayout.h"

#include <QPalette>

namespace
{
const float kPercent = 100.0f;
const float kTypedBrightnessLimit = 100000000.0f;
const QColor kBackground(30, 30, 30);

// id, current, default, minimum, maximum, six geometry fields, split, over-maximum, decimals,
// step, refresh, tooltip, label.
const CSlider kRows[2] = {
    {0, 100.0f, 100.0f, 0.0f, 100.0f, 0, 0, 0, 0, 0, 0, true, 2000.0f, 0, 10.0f, true,
     "Set master brightness of node", "Brightness"},
    {1, 1.0f, 1.0f, 0.0f, 1.0f, 0, 0, 0, 0, 0, 0, false, 1.0f, 3, 0.01f, true,
     "Set master opacity of node", "Opacity"},
};
} // namespace

// Creates no rows; m_pSliderSet stays null until Startup, and every accessor tests for that.
CSLMasterVisibilitySliders::CSLMasterVisibilitySliders(ISliderSetHandler& handler)
    : QWidget(nullptr)
    , m_rHandler(handler)
{
    setFocusPolicy(Qt::NoFocus);
}

// The row array is a member, released after this body, and QWidget deletes its child widgets later
// still, so the set has to be deleted by hand here.
CSLMasterVisibilitySliders::~CSLMasterVisibilitySliders()
{
    // The set reads the rows until it is gone.
    delete m_pSliderSet;
}

bool CSLMasterVisibilitySliders::Startup()
{
    // The set gets this panel's own copies, so the constant templates keep their starting values.
    m_pSliders.reset(new CSlider[2]{kRows[0], kRows[1]});
    m_pBrightness = &m_pSliders[0];
    m_pOpacity = &m_pSliders[1];
    m_pSliderSet = new CSliderSet(nullptr, QPoint(19, 9), m_pSliders.get(), 2, true, kBackground,
                                  m_rHandler, true);
    m_pSliderSet->AllowOverMaxValues(0, kTypedBrightnessLimit);
    m_pSliderSet->SetStepSizeToBeDynamic(0);
    new CZarimGridLayout(this, m_pSliderSet);
    QPalette palette = this->palette();
    // All three colour groups are set so that the background stays the same when the panel is
    // disabled or its window loses focus.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Window, kBackground);
    setPalette(palette);
    setAutoFillBackground(true);
    m_pSliderSet->SetActive(false);
    hide();
    return true;
}

// A row showing 250 gives 2.5.
float CSLMasterVisibilitySliders::GetMasterValue() const
{
    return m_pSliderSet ? m_pSliderSet->GetSliderPos(0) / kPercent : 0.0f;
}

float CSLMasterVisibilitySliders::GetMasterAlpha() const
{
    return m_pSliderSet ? m_pSliderSet->GetSliderPos(1) : 0.0f;
}

// The inverse of GetMasterValue: 2.5 is shown as 250.
void CSLMasterVisibilitySliders::SetMasterValue(float value)
{
    if (!m_pSliderSet)
        return;
    m_pSliderSet->Initialise(0, value * kPercent);
    update();
}

void CSLMasterVisibilitySliders::SetMasterAlpha(float alpha)
{
    if (!m_pSliderSet)
        return;
    m_pSliderSet->Initialise(1, alpha);
    update();
}

void CSLMasterVisibilitySliders::SetActive(bool active)
{
    if (m_pSliderSet)
        m_pSliderSet->SetActive(active);
}

// isHidden reports this widget's own hide state, so the test also works while a parent is not yet
// on screen.
void CSLMasterVisibilitySliders::ShowPropertyPanel()
{
    if (isHidden())
        show();
}

void CSLMasterVisibilitySliders::HidePropertyPanel()
{
    if (!isHidden())
        hide();
}
