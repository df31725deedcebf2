// The colour bar widget.
#include "render/CColorIoControl.h"

#include "kit/CDragButton.h"
#include "kit/CEditBox.h"
#include "kit/CZarimComboBox.h"
#include "kit/CZarimGridLayout.h"
#include "kit/CZarimGridLayoutPadding.h"
#include "render/RenderResources.h"
#include "scene/shading/IGlobalDataController.h"

#include <QByteArray>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace OCIO = OCIO_NAMESPACE;

namespace {

// The exposure logarithm (base 4) kept by dragging: log4(0.0001) to log4(999.99).
constexpr float scMinExposureLog = -6.643856f;
constexpr float scMaxExposureLog = 4.982885f;
// Cap for typed exposures, which do not pass through the clamp that dragging applies with the two
// logarithms.
constexpr float scMaxExposure = 999.99f;

// One entry of the channel list: its label, the view stored as the item's data, and the Startup
// flags that leave it out (0 keeps it in every bar).
struct CChannelItem
{
    const char* m_szText;
    eChannels m_eChannels;
    unsigned m_nLeftOutBy;
};

// Views missing here, such as eCH_RGB, are never offered, so SetCurrentChannels returns false for
// them.
const CChannelItem scChannelItems[] = {
    {"HSVA", eCH_HSVAChecker, CColorIoControl::eF_NoHSVA},
    {"HSV", eCH_HSV, 0},
    {"Alpha", eCH_Alpha, CColorIoControl::eF_NoAlpha},
    {"Hue", eCH_Hue, 0},
    {"Saturation", eCH_Saturation, 0},
    {"Value", eCH_Value, 0},
    {"Red", eCH_Red, 0},
    {"Green", eCH_Green, 0},
    {"Blue", eCH_Blue, 0},
    {"RGBA (Pre-Mult)", eCH_PremultipliedRGBA, CColorIoControl::eF_NoPremultiplied},
};

} // namespace

// Pointers to the living bars, not owned: the constructor adds one and the destructor takes it
// out, so UpdateColourTransforms meets no deleted bar.
std::vector<CColorIoControl*> CColorIoControl::m_vecInstances;

// The child pointers stay null until Startup, so calls that use the lists belong after it. A drag
// step of 0.128 in the base 4 logarithm multiplies the exposure by 4^0.128, about 1.19.
CColorIoControl::CColorIoControl(QWidget* parent, IGlobalDataController& globalDataController)
    : QWidget(parent)
    , m_pColourSpaceList(nullptr)
    , m_pViewList(nullptr)
    , m_pChannelList(nullptr)
    , m_pExposureButton(nullptr)
    , m_pExposureEdit(nullptr)
    , m_nFlags(eF_Default)
    , m_fExposureLog(0.0f)
    , m_fDragStep(0.128f)
    , m_rGlobalDataController(globalDataController)
{
    m_vecInstances.push_back(this);
}

CColorIoControl::~CColorIoControl()
{
    m_vecInstances.erase(std::remove(m_vecInstances.begin(), m_vecInstances.end(), this),
                         m_vecInstances.end());
}

// The children are created whatever the flags say, and those not asked for are hidden, so the
// pointers are valid in every configuration. After a false return the children made so far still
// belong to this widget, which deletes them.
bool CColorIoControl::Startup(unsigned flags)
{
    m_nFlags = flags;
    m_pColourSpaceList = new CZarimComboBox("OCIO Colour space.", 100);
    m_pViewList = new CZarimComboBox("OCIO View space.", 100);
    m_pChannelList = new CZarimComboBox("Channels to display.", 100);
    for (CZarimComboBox* list : {m_pColourSpaceList, m_pViewList, m_pChannelList})
        list->setParent(this);

    // Comes before the pixmap is loaded, since its ":" path is looked up among the registered Qt
    // resources.
    RegisterRenderResources();
    const QPixmap icon(":res/dragbuttons/Aperature.png");
    m_pExposureButton = new CDragButton(icon, this);
    m_pExposureEdit = new CEditBox("Exposure");
    m_pExposureEdit->setParent(this);
    m_pExposureButton->setFixedSize(static_cast<int>(std::lround(icon.width() * 1.2)),
                                    static_cast<int>(std::lround(icon.height() * 1.2)));
    // A null pixmap has width and height 0, so without this test a missing icon would leave a
    // button of no size.
    if (icon.isNull() || !m_pExposureButton->Startup(2.0f, false) || !m_pExposureEdit->Startup())
        return false;
    m_pExposureEdit->setFixedSize(46, 20);

    for (const CChannelItem& item : scChannelItems) {
        if (!(flags & item.m_nLeftOutBy))
            m_pChannelList->addItem(item.m_szText, static_cast<int>(item.m_eChannels));
    }
    m_pChannelList->FitItems();
    // The logarithm starts at 0, so the box first reads "1.0000".
    UpdateExposureEdit();

    CZarimGridLayout* layout = new CZarimGridLayout(this);
    // The two paddings carry eF_Exposure as well, so the gaps go away together with the exposure
    // control.
    const struct
    {
        QWidget* m_pWidget;
        unsigned m_nFlag;
        int m_nColumn;
    } placements[] = {
        {m_pViewList, eF_ViewList, 1},
        {m_pColourSpaceList, eF_ColourSpaceList, 2},
        {m_pChannelList, eF_ChannelList, 3},
        {m_pExposureButton, eF_Exposure, 4},
        {new CZarimGridLayoutPadding(this, 2, 2), eF_Exposure, 5},
        {m_pExposureEdit, eF_Exposure, 6},
        {new CZarimGridLayoutPadding(this, 4, 2), eF_Exposure, 7},
    };
    for (const auto& placement : placements) {
        if (flags & placement.m_nFlag)
            layout->addWidget(placement.m_pWidget, 0, placement.m_nColumn);
        else
            placement.m_pWidget->hide();
    }

    const bool connected =
        connect(m_pChannelList, &CZarimComboBox::activated, this,
                &CColorIoControl::slotChannelChanged) &&
        connect(m_pViewList, &CZarimComboBox::activated, this,
                &CColorIoControl::slotViewSpaceChanged) &&
        connect(m_pColourSpaceList, &CZarimComboBox::activated, this,
                &CColorIoControl::slotColorSpaceChanged) &&
        connect(m_pExposureButton, &CDragButton::signalStep, this,
                &CColorIoControl::slotExposureStep) &&
        connect(m_pExposureButton, &CDragButton::signalReset, this,
                &CColorIoControl::slotResetExposure) &&
        connect(m_pExposureEdit, &CEditBox::itemEditBoxUpdated, this,
                &CColorIoControl::slotExposureTextChanged);
    if (!connected)
        return false;

    // Runs last, since it may emit displayViewChanged; a listener connected to this bar only after
    // Startup misses that first announcement.
    PopulateColourTransforms();
    return true;
}

bool CColorIoControl::SetCurrentColourSpace(const std::string& name)
{
    if (m_pColourSpaceList->count() == 0)
        return false;
    // An unknown name is found at -1, which max turns into the first item.
    m_pColourSpaceList->setCurrentIndex(std::max(0, m_pColourSpaceList->findText(name.c_str())));
    m_pColourSpaceList->update();
    return true;
}

bool CColorIoControl::SetCurrentChannels(eChannels channels)
{
    // Before Startup there is no list, which counts as the view not being found.
    const int index = m_pChannelList ? m_pChannelList->findData(static_cast<int>(channels)) : -1;
    if (index < 0)
        return false;
    m_pChannelList->setCurrentIndex(index);
    m_pChannelList->update();
    return true;
}

bool CColorIoControl::GetCurrentColourSpace(std::string& name) const
{
    Q_ASSERT(m_nFlags & eF_ColourSpaceList);
    name = m_pColourSpaceList->m_strCurrentText.toStdString();
    return true;
}

bool CColorIoControl::GetCurrentViewSpace(std::string& display, std::string& view) const
{
    Q_ASSERT(m_nFlags & eF_ViewList);
    display.clear();
    view.clear();
    const QString text = m_pViewList->m_strCurrentText;
    // Undoes the "view (display)" form that PopulateColourTransforms gives the items. For "Film
    // (sRGB)" viewEnd is 4, open 5 and close 10, so view is the first 4 characters, "Film", and
    // display the 4 characters from position 6, "sRGB".
    const int open = text.indexOf('(');
    const int close = text.indexOf(')');
    const int viewEnd = text.indexOf(" (");
    if (open < 0 || close < open || viewEnd < 0)
        return true;
    view = text.left(viewEnd).toStdString();
    display = text.mid(open + 1, close - open - 1).toStdString();
    return true;
}

void CColorIoControl::SetToDefaultValues()
{
    if (m_nFlags & eF_ViewList) {
        std::string item;
        m_rGlobalDataController.QueryOCIOViewSpace(item);
        // An empty stored name, or one the list lacks, gives -1: the selection stays as it is and
        // nothing is announced.
        const int index = item.empty() ? -1 : m_pViewList->findText(item.c_str());
        if (index >= 0) {
            m_pViewList->setCurrentIndex(index);
            // Reads back the text of the item just selected, so the selection has to come first.
            std::string display, view;
            GetCurrentViewSpace(display, view);
            emit displayViewChanged(display.c_str(), view.c_str());
        }
    }
    update();
}

void CColorIoControl::PopulateColourTransforms()
{
    m_pColourSpaceList->CreateRootMenu();
    m_pViewList->CreateRootMenu();
    try {
        const OCIO::ConstConfigRcPtr config = OCIO::GetCurrentConfig();
        for (int i = 0; i < config->getNumColorSpaces(); ++i)
            m_pColourSpaceList->addItem(config->getColorSpaceNameByIndex(i), i);
        for (int d = 0; d < config->getNumDisplays(); ++d) {
            const char* display = config->getDisplay(d);
            for (int v = 0; v < config->getNumViews(display); ++v) {
                // GetCurrentViewSpace takes this form apart again, so both must change together.
                // The data v restarts at 0 for each display; only the text tells the views of two
                // displays apart.
                const QByteArray item =
                    QByteArray(config->getView(display, v)) + " (" + display + ")";
                m_pViewList->addItem(item.constData(), v);
            }
        }
    } catch (const OCIO::Exception& exception) {
        qDebug("CColorIoControl: no colour configuration to list: %s", exception.what());
    }
    // Stands outside the try, so it also runs when the configuration could not be listed.
    SetToDefaultValues();
}

// Each bar whose refilled list holds the stored default view goes back to it and announces it,
// whatever was selected before.
void CColorIoControl::UpdateColourTransforms()
{
    for (CColorIoControl* bar : m_vecInstances)
        bar->PopulateColourTransforms();
}

void CColorIoControl::slotColorSpaceChanged(int)
{
    // The pointer belongs to a temporary that dies once the emit returns, so receivers must copy
    // the text and be connected directly, not queued.
    emit colourSpaceChanged(m_pColourSpaceList->m_strCurrentText.toLatin1().constData());
}

void CColorIoControl::slotViewSpaceChanged(int)
{
    std::string display, view;
    GetCurrentViewSpace(display, view);
    emit displayViewChanged(display.c_str(), view.c_str());
}

void CColorIoControl::slotChannelChanged(int nIndex)
{
    // sender() is set only while a signal is being delivered, so a plain call of this slot ends
    // here with a log line.
    const CZarimComboBox* list = qobject_cast<const CZarimComboBox*>(sender());
    if (!list) {
        qDebug("Sender is not a combo box in slotChannelChanged. Index param [%d]", nIndex);
        return;
    }
    // The item's data is the eChannels value stored by Startup; the position nIndex differs from
    // it, as items can be left out.
    const int value = list->m_varCurrentData.toInt();
    if (value < 0 || value > eCH_RGB) {
        qDebug("Unknown channel type encountered in combo box! [%d]", value);
        return;
    }
    emit colourChannelChanged(static_cast<eChannels>(value));
}

void CColorIoControl::slotExposureStep(int nSteps)
{
    // From 0, three steps give 0.384 and an exposure of 4^0.384, about 1.70. A typed 0 leaves
    // minus infinity in the logarithm, which the clamp brings back to the 0.0001 end at the next
    // step.
    m_fExposureLog = std::clamp(m_fExposureLog + static_cast<float>(nSteps) * m_fDragStep,
                                scMinExposureLog, scMaxExposureLog);
    UpdateExposureEdit();
    emit exposureChanged(CalcExposure());
}

void CColorIoControl::slotResetExposure()
{
    m_fExposureLog = 0.0f;
    UpdateExposureEdit();
    emit exposureChanged(1.0f);
}

// Text that is not a number changes nothing and sends no signal. An entry within range stays as
// typed, while 1500 is rewritten to "999.99" and -5 to "0".
void CColorIoControl::slotExposureTextChanged()
{
    bool ok = false;
    float value = m_pExposureEdit->text().toFloat(&ok);
    if (!ok)
        return;
    if (value > scMaxExposure) {
        m_pExposureEdit->SetDisplayString("999.99");
        value = scMaxExposure;
    } else if (value < 0.0f) {
        m_pExposureEdit->SetDisplayString("0");
        value = 0.0f;
    }
    // For 0 the logarithm is minus infinity, and pow turns that back into exactly 0 for the
    // signal.
    m_fExposureLog = CalcInverseExposure(value);
    emit exposureChanged(CalcExposure());
}

void CColorIoControl::UpdateExposureEdit()
{
    const float exposure = CalcExposure();
    // Fewer decimals as the number grows keep the text short: 1 reads "1.0000", 12.5 reads
    // "12.500" and 250 reads "250.00".
    const char* format = exposure < 10.0f ? "%.4f" : exposure < 100.0f ? "%.3f" : "%.2f";
    char text[32];
    std::snprintf(text, sizeof(text), format, static_cast<double>(exposure));
    m_pExposureEdit->SetDisplayString(text);
}

float CColorIoControl::CalcExposure() const
{
    return std::pow(4.0f, m_fExposureLog);
}

// Undoes CalcExposure: 16 gives 2. A negative multiplier would give NaN, so
// slotExposureTextChanged raises it to 0 first.
float CColorIoControl::CalcInverseExposure(float multiplier) const
{
    return std::log(multiplier) / std::log(4.0f);
}
