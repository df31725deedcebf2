/*
 * Builds and fills the editing panel of an image light, and picks the image file for it. Startup
 * creates the controls, lays them out and connects them to slots on the properties panel, in that
 * order, because each step uses what the one before it made. UpdateProperties then copies a light
 * record into the controls and shows the set that fits its colour mode: saturation, ramp or flat
 * colour. Connected edits leave as signals to the properties panel, while the sliders report to
 * the slider handler they were given.
 */
#include "panels/CSLImageProps.h"

#include "colour/CColourGradientCtrl.h"
#include "dialogs/CImageConversionHelperDlg.h"
#include "kit/CFileHelper.h"
#include "kit/CSingleSlider.h"
#include "kit/CZarimComboBox.h"
#include "kit/CZarimGridLayout.h"
#include "kit/CZarimGridLayoutSpacer.h"
#include "kit/CZarimLineSpacer.h"
#include "kit/CZarimNamedGuiItem.h"
#include "kit/CZarimPushButton.h"
#include "kit/CZarimTexturePath.h"
#include "kit/CZarimWidgetGroup.h"
#include "kit/ZarimComboBoxTemplates.h"
#include "panels/CGradientDescSliders.h"
#include "panels/CPhotoNodeOptionStrip.h"
#include "panels/CPhotoNodeSliders.h"
#include "panels/CStaticColourSwatch.h"
#include "panels/CSuperLightNodeGuiHandler.h"
#include "panels/LightPanelResources.h"
#include "render/CColorIoControl.h"
#include "scene/shading/CImageLightData.h"

#include <QFile>
#include <QPixmap>
#include <QPushButton>
#include <QSpacerItem>

namespace {

// Bits of m_nPropertyView, where a set bit hides something: 0x440 hides both the Options row and
// the photo sliders. In the gradient panel bit 10 toggles only the brightness and opacity sliders;
// here it hides the whole slider widget.
constexpr unsigned g_nHideOptions = 1u << 6;
constexpr unsigned g_nHidePhotoSliders = 1u << 10;
constexpr float g_fTwoPi = 6.28318530717958647692f;

// The sender is the widget or one of its children.
bool IsPartOf(const QObject* sender, const QWidget* widget)
{
    if (!sender || !widget)
        return false;
    if (sender == widget)
        return true;
    // The cast gives null for a sender that is not a widget. isAncestorOf also wants both widgets
    // in the same window, so controls in a separate popup are not found this way.
    const auto* child = qobject_cast<const QWidget*>(sender);
    return child && widget->isAncestorOf(child);
}

void ShowRow(CZarimNamedGuiItem* row, bool show)
{
    // A row is null until BuildControls has made it, so calls before Startup are harmless.
    if (!row)
        return;
    if (show)
        row->show();
    else
        row->hide();
}

} // namespace

// Keeps both references for BuildControls and later calls, so the handler and the data controller
// have to outlive the panel. The core is not kept.
CSLImageProps::CSLImageProps(QWidget* parent, CLightCore&, CSuperLightNodeGuiHandler& handler,
                             IGlobalDataController& globalDataController)
    : QWidget(parent), m_rHandler(handler),
      m_rGlobalDataController(globalDataController)
{
}

// Defined here, where CZarimNamedGuiItem is complete, because deleting the rows held by unique_ptr
// needs the full type.
CSLImageProps::~CSLImageProps() = default;

// With a null file the user is asked through a dialog; otherwise the given name is used and no
// dialog opens. The path is written only on success, so a cancelled dialog, an empty name or a
// failed conversion leaves the caller's value as it was. The result can differ from the chosen
// file, since it is the name that the conversion step hands back.
bool CSLImageProps::ChooseImageSource(QWidget* parent, const QString* file, std::string& path)
{
    std::string name;
    if (file)
        name = QFile::encodeName(*file).toStdString();
    else if (!CFileHelper::GetFilenameForOpening(
                 parent, "Select image",
                 "All Supported Files (*.*);;TX Files (*.tx);;EXR Files (*.exr);;HDR Files (*.hdr)",
                 name))
        return false;
    // Also catches a file argument that points to an empty string, which does not fall back to the
    // dialog.
    if (name.empty())
        return false;
    std::string chosen;
    if (!CImageConversionHelperDlg::PerformConversionIfNeeded(parent, name, chosen))
        return false;
    path = chosen;
    return true;
}

// Creates every control and the labelled rows around them, but places nothing; LayOut does that.
// It returns false at the first control that fails to start, and the later ones are then never
// made. The photo, saturation and gradient placement sliders share one slider handler.
bool CSLImageProps::BuildControls()
{
    ISliderSetHandler& sliderHandler = m_rHandler.AccessSliderHandler();
    m_pPhotoSliders = new CPhotoNodeSliders(this, QPoint(0, 0), sliderHandler);
    m_pSaturation = new CSingleSlider(this, sliderHandler);
    if (!m_pPhotoSliders->Startup() ||
        !m_pSaturation->Startup(0.0f, 1.0f, 1.0f, true, 10.0f, 2, 1.0f, true,
                                "Adjust image saturation", "Saturation"))
        return false;

    m_pPath = new CZarimTexturePath(true, this);
    m_pColourProfile = new CColorIoControl(this, m_rGlobalDataController);
    if (!m_pColourProfile->Startup(CColorIoControl::eF_ColourSpaceList))
        return false;
    // Has to come before the pixmap is loaded: a path that starts with a colon is read from Qt's
    // resource system. A pixmap that fails to load is 0 by 0, and that size would also become the
    // fixed size of the button below.
    RegisterLightPanelResources();
    const QPixmap folder(":res/FolderIcon.png");
    m_pBrowse = new QPushButton(this);
    m_pBrowse->setIcon(QIcon(folder));
    m_pBrowse->setIconSize(folder.size());
    m_pBrowse->setFixedSize(folder.size());
    m_pBrowse->setFlat(true);
    m_pRestore = new CZarimPushButton("Restore", this, 100);
    m_pRestore->setToolTip("Adjust height of light to maintain original image aspect ratio");

    m_pOptionStrip = new CPhotoNodeOptionStrip(this, QPoint(0, 0));
    if (!m_pOptionStrip->Startup())
        return false;
    m_pOptionsRow = std::make_unique<CZarimNamedGuiItem>(m_pOptionStrip, "Options", true, true,
                                                         Qt::AlignVCenter);

    m_pColourMode = new CZarimComboBox("Color Type", 100);
    // The numbers are the values that UpdateProperties looks up from m_nColourMode, so they have
    // to agree with the record's colour modes. They also equal the item indexes that Qt's
    // activated(int) sends, as long as the items are added in this order.
    m_pColourMode->addItem("Flat", 0);
    m_pColourMode->addItem("Ramp", 1);
    m_pColourMode->addItem("Source", 2);
    m_pTypeCombo = new CZarimComboBox(100);
    // Gets the colour picker and no luminosity picker, as it edits colours only. It starts from
    // m_Gradient and takes the record's gradient once UpdateProperties meets a record in gradient
    // mode.
    m_pColourRamp = new CColourGradientCtrl(this, QPoint(0, 0), m_Gradient,
                                            &m_rHandler.AccessColourPicker(), nullptr,
                                            static_cast<IGradientSyncHandler&>(m_rHandler), false,
                                            CColourGradientCtrl::SS_COLOUR);
    m_pInterpolationSpace = new CZarimComboBox("Interpolation space", 100);
    m_pInterpolationType = new CZarimComboBox("Interpolation type", 100);
    // These combos are constructed without a parent, so they are attached to the panel here.
    for (QWidget* combo : std::initializer_list<QWidget*>{
             m_pColourMode, m_pTypeCombo, m_pInterpolationSpace, m_pInterpolationType})
        combo->setParent(this);
    m_pInterpolationGroup = new CZarimWidgetGroup(this);
    m_pDescSliders = new CGradientDescSliders(this, QPoint(0, 0), sliderHandler);
    if (!m_pColourRamp->Startup("Color Ramp") || !m_pDescSliders->Startup())
        return false;

    m_pInterpolationGroup->AddWidgetToRightHandSide(m_pInterpolationSpace);
    m_pInterpolationGroup->AddWidgetToRightHandSide(m_pInterpolationType);
    // Each row wraps a control that already exists and exposes the layout that LayOut inserts, so
    // the rows have to be complete before LayOut runs.
    m_pInterpolationRow = std::make_unique<CZarimNamedGuiItem>(m_pInterpolationGroup,
                                                               "Interpolation", true, true,
                                                               Qt::AlignVCenter);
    m_pColourModeRow = std::make_unique<CZarimNamedGuiItem>(m_pColourMode, "Color Mode", true,
                                                            true, Qt::AlignVCenter);
    m_pTypeRow = std::make_unique<CZarimNamedGuiItem>(m_pTypeCombo, "Type", true, true,
                                                      Qt::AlignVCenter);
    m_pAspectRow = std::make_unique<CZarimNamedGuiItem>(m_pRestore, "Aspect Ratio", true, true,
                                                        Qt::AlignVCenter);
    m_pInterpolationSpace->addItem("RGB", 0);
    m_pInterpolationSpace->addItem("HSV +ve", 1);
    m_pInterpolationSpace->addItem("HSV -ve", 2);
    m_pInterpolationType->addItem("Cosine", 0);
    m_pInterpolationType->addItem("Linear", 1);
    m_pInterpolationType->addItem("Step", 2);
    m_pTypeCombo->addItem("Linear", 0);
    m_pTypeCombo->addItem("Radial", 1);

    // A QRect built from two corner points includes both corners, so this one measures 25 by 25
    // pixels.
    m_pSwatch = new CStaticColourSwatch(this, QRect(QPoint(0, 0), QPoint(24, 24)), m_rHandler,
                                        m_rHandler.AccessColourPicker());
    if (!m_pSwatch->Startup())
        return false;
    m_pSwatch->SetActive(true);
    m_pSwatch->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Each container gathers the controls of one colour mode, so UpdateProperties can switch a
    // whole set with a single show or hide.
    m_pFlatContainer = new QWidget(this);
    m_pRampContainer = new QWidget(this);
    m_pColourRow = std::make_unique<CZarimNamedGuiItem>(m_pSwatch, "Color", true, false,
                                                        Qt::AlignVCenter);
    m_pImageRow = std::make_unique<CZarimNamedGuiItem>(m_pPath, "Image", true, false,
                                                       Qt::AlignVCenter);
    m_pProfileRow = std::make_unique<CZarimNamedGuiItem>(m_pColourProfile, "Color Profile", true,
                                                         true, Qt::AlignVCenter);
    return true;
}

// Adding a widget to a layout installed on a container makes the container its parent, in place of
// this panel. That is what lets hiding the container hide the swatch or the ramp controls. Layouts
// made with a null parent are owned by the layout they are added to.
void CSLImageProps::LayOut()
{
    auto* flat = new CZarimGridLayout(m_pFlatContainer);
    flat->addLayout(m_pColourRow->m_pLayout, 0, 0);
    flat->addWidget(new CZarimGridLayoutSpacer(nullptr, 6, true), 0, 1);

    auto* ramp = new CZarimGridLayout(m_pRampContainer);
    ramp->addLayout(m_pTypeRow->m_pLayout, 0, 0);
    ramp->addWidget(new CZarimLineSpacer(this), 1, 0);
    ramp->addWidget(m_pColourRamp, 2, 0);
    ramp->addLayout(m_pInterpolationRow->m_pLayout, 3, 0);
    ramp->addWidget(new CZarimLineSpacer(this), 4, 0);
    ramp->addWidget(m_pDescSliders, 5, 0);

    // Row 0 holds the image path, a 5-pixel gap and the browse button. The aspect and profile rows
    // below span all three columns so that they line up with its full width.
    auto* source = new CZarimGridLayout(nullptr);
    source->addLayout(m_pImageRow->m_pLayout, 0, 0);
    source->addItem(new QSpacerItem(5, 1, QSizePolicy::Fixed, QSizePolicy::Minimum), 0, 1);
    source->addWidget(m_pBrowse, 0, 2);
    source->addLayout(m_pAspectRow->m_pLayout, 1, 0, 1, 3);
    source->addLayout(m_pProfileRow->m_pLayout, 2, 0, 1, 3);

    auto* options = new CZarimGridLayout(nullptr);
    options->addLayout(m_pOptionsRow->m_pLayout, 0, 0);
    options->addWidget(new CZarimLineSpacer(this), 1, 0);
    options->addLayout(m_pColourModeRow->m_pLayout, 2, 0);
    options->addWidget(m_pSaturation, 3, 0);

    // The flat and ramp containers have rows of their own. Qt layouts give a hidden widget no
    // space, so the unused one leaves no hole.
    auto* panel = new CZarimGridLayout(this);
    panel->addWidget(m_pPhotoSliders, 0, 0);
    panel->addLayout(source, 1, 0);
    panel->addLayout(options, 2, 0);
    panel->addWidget(m_pFlatContainer, 3, 0);
    panel->addWidget(m_pRampContainer, 4, 0);
}

bool CSLImageProps::Connect(QWidget* propertiesPanel)
{
    // Signals and slots are matched by their text at run time, which lets the panel arrive as a
    // plain QWidget. The browse button and the path field use two overloads of
    // slotChangeLightSource: the button sends no path, the field sends the changed one.
    const struct
    {
        const QObject* m_pSender;
        const char* m_szSignal;
        const char* m_szSlot;
    } connections[] = {
        {m_pOptionStrip, SIGNAL(itemHalfSelected()), SLOT(slotHalfSelected())},
        {m_pOptionStrip, SIGNAL(itemFlipSelected()), SLOT(slotFlipSelected())},
        {m_pOptionStrip, SIGNAL(itemSetSrcNeedsUnpremultiplying()), SLOT(slotUnpremultiplyRGBA())},
        {m_pOptionStrip, SIGNAL(itemSetInvertAlpha()), SLOT(slotInvertAlpha())},
        {m_pColourMode, SIGNAL(activated(int)), SLOT(slotColourTypeChanged(int))},
        {m_pTypeCombo, SIGNAL(activated(int)), SLOT(slotGradientTypeChanged(int))},
        {m_pColourRamp, SIGNAL(itemGradientUpdated(CColourGradientCtrl&, bool)),
         SLOT(slotLinearGradientUpdated(CColourGradientCtrl&, bool))},
        {m_pInterpolationSpace, SIGNAL(activated(int)), SLOT(slotInterpolationSpaceChanged(int))},
        {m_pInterpolationType, SIGNAL(activated(int)), SLOT(slotInterpolationTypeChanged(int))},
        {m_pBrowse, SIGNAL(clicked()), SLOT(slotChangeLightSource())},
        {m_pRestore, SIGNAL(clicked()), SLOT(slotFitAspectButtonPressed())},
        {m_pPath, SIGNAL(itemTexturePathChanged(QString)), SLOT(slotChangeLightSource(QString))},
        {m_pColourProfile, SIGNAL(colourSpaceChanged(const char*)),
         SLOT(slotColourSpaceChanged(const char*))},
    };
    // Stops at the first pair that does not match; connections made before it stay in place.
    for (const auto& c : connections)
        if (!connect(c.m_pSender, c.m_szSignal, propertiesPanel, c.m_szSlot))
            return false;
    return true;
}

bool CSLImageProps::Startup(QWidget* propertiesPanel)
{
    // BuildControls sets m_pPhotoSliders first, so a second call ends here without building
    // anything twice.
    if (m_pPhotoSliders || !BuildControls())
        return false;
    LayOut();
    if (!Connect(propertiesPanel))
        return false;

    m_pPhotoSliders->SetActive(true);
    m_pSaturation->SetActive(true);
    m_pOptionStrip->SetActive(true);
    m_pBrowse->setEnabled(true);
    m_pRestore->setEnabled(true);
    m_pSwatch->SetActive(true);
    m_pDescSliders->SetActive(true);
    m_pPhotoSliders->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_pSaturation->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_pDescSliders->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_pColourRamp->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The explicit initializer_list type is needed because the entries have different widget
    // classes, from which a plain braced list could not deduce one element type.
    for (QWidget* fixed : std::initializer_list<QWidget*>{m_pBrowse, m_pRestore, m_pOptionStrip,
                                                          m_pInterpolationSpace,
                                                          m_pInterpolationType})
        fixed->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return true;
}

// Both parts are set either way on each call, so a record without a bit brings back what an
// earlier one hid.
void CSLImageProps::HidePropertiesBaseOnViewOptions(const CImageLightData& record)
{
    ShowRow(m_pOptionsRow.get(), !(record.m_nPropertyView & g_nHideOptions));
    if (m_pPhotoSliders)
        m_pPhotoSliders->setVisible(!(record.m_nPropertyView & g_nHidePhotoSliders));
}

// Null before Startup, so the caller has to check it.
QWidget* CSLImageProps::GetOptionsLabel() const
{
    return m_pOptionsRow ? m_pOptionsRow->m_pLabel : nullptr;
}

// Does nothing for a null record or before Startup. The brightness, type, interpolation and
// placement values come from the gradient data nested in the image record, while the saturation,
// texture, options and colour mode are the image record's own.
void CSLImageProps::UpdateProperties(CImageLightData* record)
{
    if (!record || !m_pPhotoSliders)
        return;
    HidePropertiesBaseOnViewOptions(*record);
    const CGradientLightData& gradient = record->m_GradientData;
    m_pPhotoSliders->SetBulbWattage(gradient.m_fPeakLuminosity);
    m_pSaturation->SetValue(record->m_fSaturation);
    m_pPhotoSliders->repaint();
    m_pSaturation->repaint();
    m_pPath->setText(QString::fromUtf8(record->m_TextureName.c_str()));

    m_pOptionStrip->SetHalfSelected(record->m_bRenderHalfNode);
    m_pOptionStrip->SetSrcInvertAlpha(record->m_bInvertAlpha);
    m_pOptionStrip->SetFlipSelected(record->m_bFlipLight);
    m_pOptionStrip->SetSrcNeedsUnpremultiplying(record->m_bSrcHasPremultipledRGB);

    // The lookups are chained: when one returns false, the combos after it are not updated and
    // keep what they showed before.
    if (ZARIMSetComboBoxIndexFromValue(m_pColourMode, record->m_nColourMode) &&
        ZARIMSetComboBoxIndexFromValue(m_pTypeCombo, gradient.m_eGradientType) &&
        ZARIMSetComboBoxIndexFromValue(m_pInterpolationSpace, gradient.m_nInterpolationSpace))
        ZARIMSetComboBoxIndexFromValue(m_pInterpolationType, gradient.m_nInterpolationType);

    // Converts radians to degrees: half a turn is 3.1416 / 6.2832 * 360 = 180. The placement
    // sliders are filled in every mode, even while their container is hidden.
    m_pDescSliders->SetRotation(gradient.m_fRotation / g_fTwoPi * 360.0f);
    m_pDescSliders->SetPosX(gradient.m_vCenterPoint.x);
    m_pDescSliders->SetPosY(gradient.m_vCenterPoint.y);
    m_pDescSliders->SetGradLength(gradient.m_fGradLength);

    m_pColourProfile->SetCurrentColourSpace(record->m_strColourSpace);

    // Each known mode shows one of the three sets and hides the other two. The ramp and the swatch
    // are refreshed only in their own mode, so a hidden one may hold older data until a record in
    // that mode arrives. An unknown mode leaves the visibility unchanged.
    switch (record->m_nColourMode) {
    case CImageLightData::ICM_IMAGE:
        m_pFlatContainer->hide();
        m_pRampContainer->hide();
        m_pSaturation->show();
        break;
    case CImageLightData::ICM_GRADIENT:
        m_pColourRamp->UpdateGradient(gradient.m_ColourGradient, false);
        m_pFlatContainer->hide();
        m_pRampContainer->show();
        m_pSaturation->hide();
        break;
    case CImageLightData::ICM_TINT:
        m_pSwatch->RefreshFromSource(record->m_nTintColour, false);
        m_pFlatContainer->show();
        m_pRampContainer->hide();
        m_pSaturation->hide();
        break;
    default:
        break;
    }
}

// IsPartOf answers false for a null part, so before Startup the loop finds nothing. Children count
// as well, which covers the inner widgets of composite controls such as the slider sets.
bool CSLImageProps::OriginatedHere(const QObject* sender) const
{
    if (!sender)
        return false;
    for (const QWidget* part : std::initializer_list<const QWidget*>{
             m_pPhotoSliders, m_pSaturation, m_pBrowse, m_pRestore, m_pColourMode, m_pSwatch,
             m_pColourRamp, m_pInterpolationSpace, m_pInterpolationType, m_pTypeCombo,
             m_pDescSliders, m_pOptionStrip, m_pColourProfile, m_pPath})
        if (IsPartOf(sender, part))
            return true;
    // Asks the ramp itself too, for senders it claims that are not among its child widgets.
    return m_pColourRamp && m_pColourRamp->OriginatedHere(sender);
}

// m_pPhotoSliders stands for the whole set here: if it is null, the other controls do not exist
// yet. The combos, the ramp, the path field and the colour profile are not touched.
void CSLImageProps::SetActive(bool active)
{
    if (!m_pPhotoSliders)
        return;
    m_pPhotoSliders->SetActive(active);
    m_pSaturation->SetActive(active);
    m_pBrowse->setEnabled(active);
    m_pRestore->setEnabled(active);
    m_pOptionStrip->SetActive(active);
    m_pSwatch->SetActive(active);
    m_pDescSliders->SetActive(active);
}
