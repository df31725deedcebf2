#include "panels/CSuperLightProperties.h"

#include "kit/CCollapsibleDivider.h"
#include "kit/CZarimGridLayout.h"
#include "kit/CZarimGridLayoutSpacer.h"
#include "panels/CSLMasterVisibilitySliders.h"
#include "panels/CSuperLightNodeGuiHandler.h"
#include "scene/lightnode/CLNSuperLight.h"
#include "scene/project/CLightCore.h"

CSuperLightProperties::CSuperLightProperties(QWidget* parent, CSuperLightNodeGuiHandler& handler,
                                             CLightCore& core,
                                             IGlobalDataController& globalDataController,
                                             ILightNotifier& lightNotifier,
                                             INodeGeometryChange& geometryChange)
    : QWidget(parent)
    , m_rCore(core)
    , m_rHandler(handler)
    , m_rGlobalDataController(globalDataController)
    , m_rLightNotifier(lightNotifier)
    , m_rGeometryChange(geometryChange)
{
}

bool CSuperLightProperties::Startup()
{
    m_pRootLayout = new CZarimGridLayout(this);
    if (!CreateLayout())
        return false;
    RecalcualteLayout();
    hide();
    return true;
}

bool CSuperLightProperties::CreateLayout()
{
    m_pMasterSliders = new CSLMasterVisibilitySliders(m_rHandler.AccessSliderHandler());
    if (!m_pMasterSliders->Startup()) {
        delete m_pMasterSliders;
        m_pMasterSliders = nullptr;
        return false;
    }
    m_pMasterSliders->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* masterGrid = new CZarimGridLayout(nullptr);
    masterGrid->addWidget(m_pMasterSliders, 0, 0, 1, -1);
    auto* sectionGrid = new CZarimGridLayout(nullptr);
    sectionGrid->addLayout(masterGrid, 1, 0);
    m_pMasterSection = new CCollapsibleDivider(this, true);
    if (!m_pMasterSection->Startup("Master Settings", sectionGrid))
        return false;
    auto* column = new CZarimGridLayout(nullptr);
    column->addWidget(m_pMasterSection, 0, 0);
    m_pRootLayout->addLayout(column, 0, 0);
    m_pRootLayout->addWidget(new CZarimGridLayoutSpacer(nullptr, 18, true), 1, 0);
    m_pMasterSliders->SetActive(true);
    m_pMasterSliders->ShowPropertyPanel();
    return true;
}

bool CSuperLightProperties::RecalcualteLayout()
{
    return GetCurrentSuperLightNode() != nullptr;
}

void CSuperLightProperties::UpdateProperties()
{
    const CLNSuperLight* node = GetCurrentSuperLightNode();
    if (node == nullptr || node->m_bLocked) {
        RecalcualteLayout();
        hide();
        return;
    }
    RecalcualteLayout();
    m_pMasterSliders->SetMasterValue(node->m_RenderableNodeData.m_fValueMultiplier);
    m_pMasterSliders->SetMasterAlpha(node->m_RenderableNodeData.m_fAlphaMultiplier);
    show();
}

void CSuperLightProperties::PropertyChanged(ePropChangeOriginator)
{
    CLNSuperLight* node = AccessCurrentSuperLightNode();
    if (node == nullptr || m_pMasterSliders == nullptr)
        return;
    node->m_RenderableNodeData.m_fValueMultiplier = m_pMasterSliders->GetMasterValue();
    node->m_RenderableNodeData.m_fAlphaMultiplier = m_pMasterSliders->GetMasterAlpha();
}

const CLNSuperLight* CSuperLightProperties::GetCurrentSuperLightNode() const
{
    const CLightNodeBase* node = m_rCore.GetCurrentLightNode();
    if (node == nullptr || node->GetNodeType() != eLNT_SuperLight)
        return nullptr;
    return static_cast<const CLNSuperLight*>(node);
}

CLNSuperLight* CSuperLightProperties::AccessCurrentSuperLightNode()
{
    return const_cast<CLNSuperLight*>(GetCurrentSuperLightNode());
}

// --- Colour routing: no widget of the panel owns a colour or a falloff yet, so every request
// falls to the spare gradient and the neutral answers, and changes have nothing to write ---

int CSuperLightProperties::GetCurrentNodeColourMode(const QObject*) const
{
    return 0;
}

unsigned long CSuperLightProperties::GetCurrentNodeSolidColour(const QObject*) const
{
    return 0;
}

void CSuperLightProperties::CurrentNodeSolidColourChange(const QObject*, unsigned long, bool) {}

const CGradient& CSuperLightProperties::GetCurrentNodeGradient(const QObject*) const
{
    return m_SpareGradient;
}

CGradient& CSuperLightProperties::AccessCurrentNodeGradient(const QObject*)
{
    return m_SpareGradient;
}

void CSuperLightProperties::CurrentNodeGradientColourChange(const QObject*, const CGradient&,
                                                            bool)
{
}

float CSuperLightProperties::GetDisplayValueScalar(const QObject*) const
{
    return 1.0f;
}

CGradient& CSuperLightProperties::AccessGradient(const QObject*)
{
    return m_SpareGradient;
}

const CGradient& CSuperLightProperties::GetGradient(const QObject*) const
{
    return m_SpareGradient;
}

void CSuperLightProperties::GradientChanged(const QObject*, const CGradient&, bool, bool) {}

bool CSuperLightProperties::GetIfGradientLogTransformed(const QObject*) const
{
    return false;
}

void CSuperLightProperties::SetGradientLogTransformed(const QObject*, bool) {}

bool CSuperLightProperties::SetSyncAvailable(CColourGradientCtrl&, bool)
{
    return false;
}

void CSuperLightProperties::PerformSync(CColourGradientCtrl&, float) {}
