/*
 * Builds and fills the panel for a flat colour node: slider rows for peak luminosity and opacity
 * above a colour swatch. Startup must succeed first, since it creates both controls and lays them
 * out. UpdateProperties then copies a record into them, applying the record's view options before
 * the values, and OriginatedHere tells a caller whether a signal's sender belongs to this panel.
 */
#include "panels/CSLSolidProps.h"

#include "kit/CSliderSet.h"
#include "kit/CZarimGridLayout.h"
#include "kit/CZarimNamedGuiItem.h"
#include "panels/CSolidNodeSliders.h"
#include "panels/CStaticColourSwatch.h"
#include "panels/CSuperLightNodeGuiHandler.h"
#include "scene/shading/CSolidLightData.h"

namespace {

// View-option bit of the record that hides the Value and Alpha rows.
const unsigned kHideBrightnessOpacity = 1u << 10;
const unsigned long kRgb = 0x00FFFFFFul;
const unsigned long kOpaque = 0xFF000000ul;

} // namespace

CSLSolidProps::CSLSolidProps(QWidget* parent, CLightCore& core,
                             CSuperLightNodeGuiHandler& handler)
    : QWidget(parent)
    , m_rCore(core)
    , m_rHandler(handler)
{
}

CSLSolidProps::~CSLSolidProps() = default;

bool CSLSolidProps::Startup(QWidget*)
{
    // A repeated call reports failure and leaves the existing controls alone.
    if (m_pSliders)
        return false;
    m_pSliders = new CSolidNodeSliders(this, QPoint(0, 0), m_rHandler.AccessSliderHandler());
    if (!m_pSliders->Startup())
        return false;
    // QRect built from two corner points includes both corners, so the swatch is 25 by 25 pixels.
    m_pSwatch = new CStaticColourSwatch(this, QRect(QPoint(0, 0), QPoint(24, 24)), m_rHandler,
                                        m_rHandler.AccessColourPicker());
    if (!m_pSwatch->Startup())
        return false;
    m_pColourRow = std::make_unique<CZarimNamedGuiItem>(m_pSwatch, "Color", true, true,
                                                         Qt::AlignVCenter);
    auto* slidersGrid = new CZarimGridLayout(nullptr);
    slidersGrid->addWidget(m_pSliders, 0, 0);
    auto* grid = new CZarimGridLayout(this);
    grid->addLayout(slidersGrid, 0, 0);
    grid->addLayout(m_pColourRow->m_pLayout, 1, 0);
    m_pSliders->SetActive(true);
    m_pSliders->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_pSwatch->SetActive(true);
    m_pSwatch->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return true;
}

void CSLSolidProps::UpdateProperties(CSolidLightData* data)
{
    if (!data || !m_pSwatch)
        return;
    HidePropertiesBaseOnViewOptions(*data);
    m_pSliders->SetBulbWattage(data->m_fPeakLuminosity);
    m_pSliders->SetBulbOpacity(data->m_fOpacity);
    // The top byte of the stored colour is replaced, so 0x40102030 is shown as opaque 0xFF102030.
    m_pSwatch->RefreshFromSource((data->m_nColour & kRgb) | kOpaque, false);
}

void CSLSolidProps::HidePropertiesBaseOnViewOptions(const CSolidLightData& data)
{
    // The bit means hide while the toggle takes show, hence the negation.
    if (m_pSliders)
        m_pSliders->ToggleBrightnessOpacitySliders(!(data.m_nPropertyView & kHideBrightnessOpacity));
}

bool CSLSolidProps::OriginatedHere(const QObject* sender) const
{
    // Testing sender first keeps a null from matching a control that is still null.
    return sender && m_pSliders &&
           (sender == m_pSliders || sender == m_pSliders->m_pSliderSet || sender == m_pSwatch);
}

void CSLSolidProps::SetActive(bool active)
{
    if (m_pSliders)
        m_pSliders->SetActive(active);
    if (m_pSwatch)
        m_pSwatch->SetActive(active);
}
