/*
 * Builds the projection controls of a light and connects them to three receivers. Slider changes
 * go to the slider handler, the rotation, flip and reset buttons act on the geometry interface
 * through this widget's slots, and the remaining controls call slots of the properties panel. In
 * the other direction, the setters load the node's values into the controls. Startup must run
 * first and keeps a fixed order of creating, connecting and laying out, as each step uses the
 * pointers set before it.
 */
#include "panels/CSLCommonProjectionPropsEx.h"

#include "interfaces/INodeGeometryChange.h"
#include "kit/CDragButton.h"
#include "kit/CSlider.h"
#include "kit/CSliderSet.h"
#include "kit/CVector3EntryCtrl.h"
#include "kit/CZarimComboBox.h"
#include "kit/CZarimGridLayout.h"
#include "kit/CZarimGridLayoutPadding.h"
#include "kit/CZarimGridLayoutSpacer.h"
#include "kit/CZarimLineSpacer.h"
#include "kit/CZarimNamedGuiItem.h"
#include "kit/CZarimPushButton.h"
#include "kit/CZarimWidgetGroup.h"
#include "kit/ZarimComboBoxTemplates.h"
#include "kit/ZarimText.h"
#include "panels/LightPanelResources.h"
#include "panels/ProjectionPropsCommon.h"

#include <QCheckBox>
#include <QIcon>
#include <QPainter>

#include <algorithm>

using namespace ProjectionProps;

namespace {

// Row 0 is U and row 1 is V; GetCenterOffset and SetCenterOffset map them to x and y, so swapping
// the rows would exchange the axes.
const CSlider g_handleRows[] = {
    {0, 0.0f, 0.0f, -1.0f, 1.0f, 0, 0, 0, 0, 0, 0, false, 0.0f, 3, 0.05f, false,
     "Set rotation point of light node", "Handle U"},
    {1, 0.0f, 0.0f, -1.0f, 1.0f, 0, 0, 0, 0, 0, 0, false, 0.0f, 3, 0.05f, false,
     "Set rotation point of light node", "Handle V"},
};
constexpr unsigned kHandleRowCount = sizeof(g_handleRows) / sizeof(g_handleRows[0]);

constexpr float kPixelsPerStep = 5.0f;
constexpr int kButtonWidth = 50;
constexpr int kComboWidth = 100;

struct SRotationSpaceItem
{
    const char* text;
    eRotationSpace value;
};
// Each text is stored in the combo box with its enum value, and SetRotationSpace selects by that
// value rather than by position.
const SRotationSpaceItem g_rotationSpaces[] = {
    {"Free", eRS_Free}, {"V-Lock", eRS_VLock}, {"H-Lock", eRS_HLock}, {"Fixed", eRS_Fixed}};

CZarimNamedGuiItem* Row(QWidget* control, const char* name, bool addSpacer)
{
    // The caller owns the returned row; CreateLayout keeps each one in a smart pointer.
    return new CZarimNamedGuiItem(control, name, true, addSpacer, Qt::AlignVCenter);
}

// A drag button whose picture fades while the button is disabled.
CDragButton* RotationButton(const char* image, QWidget* parent)
{
    const QPixmap picture(image);
    auto* button = new CDragButton(picture, parent);
    // An image that cannot be loaded gives a null pixmap, on which no painter can work, so the
    // button then keeps the icon it was constructed with.
    if (!picture.isNull()) {
        QPixmap faded(picture.size());
        // A new pixmap has undefined content, which would show through the picture drawn at 30
        // percent opacity.
        faded.fill(Qt::transparent);
        QPainter painter(&faded);
        painter.setOpacity(0.3);
        painter.drawPixmap(0, 0, picture);
        // The painter is closed before the pixmap is handed on, so the icon receives the finished
        // picture.
        painter.end();
        QIcon icon(picture);
        // Without a pixmap for the disabled state, Qt would derive one from the normal picture by
        // its own style.
        icon.addPixmap(faded, QIcon::Disabled);
        button->setIcon(icon);
    }
    return button;
}

void EnableRow(const std::unique_ptr<CZarimNamedGuiItem>& row, bool enable)
{
    // Rows are null until CreateLayout has run, so earlier calls have no effect.
    if (!row)
        return;
    if (row->m_pLabel)
        row->m_pLabel->setEnabled(enable);
    if (row->m_pControl)
        row->m_pControl->setEnabled(enable);
}

} // namespace

CSLCommonProjectionPropsEx::CSLCommonProjectionPropsEx(ISliderSetHandler& handler,
                                                       INodeGeometryChange& geometry,
                                                       QWidget* propertiesPanel)
    : QWidget(nullptr), m_handler(handler), m_geometry(geometry),
      m_pPropertiesPanel(propertiesPanel)
{
    move(0, 0);
    // The container takes no keyboard focus itself; its child controls keep their own focus
    // policies.
    setFocusPolicy(Qt::NoFocus);
}

// The smart pointer to the rows releases them only after this body has run, which is why the set
// is deleted by hand here.
CSLCommonProjectionPropsEx::~CSLCommonProjectionPropsEx()
{
    // The set works on the rows: it goes first.
    delete m_pHandleSet;
}

bool CSLCommonProjectionPropsEx::Startup()
{
    // The slider rows mark that a build was begun, and the adjustments row that it reached the
    // layout. A repeated call therefore builds nothing, and after a failed first attempt it
    // returns false again.
    if (m_pHandleRows)
        return m_pAdjustmentsRow != nullptr;
    // The layout comes last, so after a failure the named rows are still null and the calls that
    // show or enable them skip them.
    if (!CreateControls() || !ConnectControls())
        return false;
    CreateLayout();
    FillBackground(*this);
    // The owner has to show this widget and activate the sliders; both start switched off.
    m_pHandleSet->SetActive(false);
    hide();
    return true;
}

bool CSLCommonProjectionPropsEx::CreateControls()
{
    // The button pictures below are loaded from Qt resource paths, so the resources must be
    // registered before the first button is made.
    RegisterLightPanelResources();
    m_pHandleRows.reset(new CSlider[kHandleRowCount]);
    // The set works on this copy, and GetCenterOffset reads the values back from it through
    // m_pHandleU and m_pHandleV.
    std::copy(std::begin(g_handleRows), std::end(g_handleRows), m_pHandleRows.get());
    m_pHandleSet = new CSliderSet(nullptr, kSetPosition, m_pHandleRows.get(), kHandleRowCount,
                                  true, kBackground, m_handler, true);
    m_pHandleU = &m_pHandleRows[0];
    m_pHandleV = &m_pHandleRows[1];
    m_pHandleSet->SetEditControlToWrap(0);
    m_pHandleSet->SetEditControlToWrap(1);

    // Without a panel the control falls back to this widget as its parent, but ConnectControls
    // then returns false and Startup fails.
    m_pLightPaintPos = new CVector3EntryCtrl(m_pPropertiesPanel ? m_pPropertiesPanel : this);
    if (!m_pLightPaintPos->Startup(nullptr))
        return false;
    m_pMaintainReflectionSize = new QCheckBox(ZarimText("Maintain Reflection Size"), this);
    m_pMaintainReflectionSize->setToolTip(
        ZarimText("Maintain the reflection size in flat surfaces whilst smart dollying"));
    m_pAdvancedRotations = new QCheckBox(ZarimText("Enable Advanced Rotations"), this);
    m_pAdvancedRotations->setToolTip(
        ZarimText("Enable advanced local-space rotations of light node"));

    m_pRotationSpace = new CZarimComboBox(
        "Adjust automatic light tracking in X-direction or lock to fixed world X-orientation",
        kComboWidth);
    // The combo box is constructed without a parent. Setting it here means it is freed with this
    // widget even if Startup stops before the layout.
    m_pRotationSpace->setParent(this);
    for (const SRotationSpaceItem& item : g_rotationSpaces)
        m_pRotationSpace->addItem(item.text, static_cast<int>(item.value));

    // The group is the parent of the buttons, so disabling it disables them all.
    m_pAdjustments = new CZarimWidgetGroup(this);
    m_pRotateX = RotationButton(":res/dragbuttons/rotate_x.png", m_pAdjustments);
    m_pRotateY = RotationButton(":res/dragbuttons/rotate_y.png", m_pAdjustments);
    m_pRotateZ = RotationButton(":res/dragbuttons/rotate_z.png", m_pAdjustments);
    m_pRotateX->setToolTip(ZarimText("Adjust local x-rotation of light node"));
    m_pRotateY->setToolTip(ZarimText("Adjust local y-rotation of light node"));
    m_pRotateZ->setToolTip(ZarimText("Adjust local z-rotation of light node"));
    if (!m_pRotateX->Startup(kPixelsPerStep, false) ||
        !m_pRotateY->Startup(kPixelsPerStep, false) || !m_pRotateZ->Startup(kPixelsPerStep, true))
        return false;
    m_pFlip = new CZarimPushButton("Flip", m_pAdjustments, kButtonWidth);
    m_pFlip->setToolTip(
        ZarimText("Flip the orientation of the light based on the current rotation space"));
    m_pReset = new CZarimPushButton("Reset", m_pAdjustments, kButtonWidth);
    m_pReset->setToolTip(ZarimText("Reset applied local adjustments"));
    // The order of these calls is the order of the buttons, with a padding that sets Reset apart
    // from Flip.
    m_pAdjustments->AddWidgetToRightHandSide(m_pRotateX);
    m_pAdjustments->AddWidgetToRightHandSide(m_pRotateY);
    m_pAdjustments->AddWidgetToRightHandSide(m_pRotateZ);
    m_pAdjustments->AddWidgetToRightHandSide(m_pFlip);
    m_pAdjustments->AddWidgetToRightHandSide(new CZarimGridLayoutPadding(nullptr, 10, 0));
    m_pAdjustments->AddWidgetToRightHandSide(m_pReset);
    return true;
}

// The panel is known here only as a QWidget, so its slots are connected by name and signature. A
// renamed slot still compiles, but connect then returns false and Startup with it.
bool CSLCommonProjectionPropsEx::ConnectControls()
{
    // The three buttons share both slots; slotRotationStep tells them apart by the sender.
    for (CDragButton* button : {m_pRotateX, m_pRotateY, m_pRotateZ}) {
        if (!connect(button, &CDragButton::signalStep, this,
                     &CSLCommonProjectionPropsEx::slotRotationStep) ||
            !connect(button, &CDragButton::signalChangesComplete, this,
                     &CSLCommonProjectionPropsEx::slotChangesComplete))
            return false;
    }
    if (!connect(m_pReset, &QPushButton::clicked, this,
                 &CSLCommonProjectionPropsEx::slotResetRotations) ||
        !connect(m_pFlip, &QPushButton::clicked, this,
                 &CSLCommonProjectionPropsEx::slotFlipRotations))
        return false;
    // The properties panel owns the slots that write these controls into the node.
    return m_pPropertiesPanel &&
           connect(m_pLightPaintPos, SIGNAL(itemVectorChanged(Imath::V3f)), m_pPropertiesPanel,
                   SLOT(slotLightPaintPosChanged(Imath::V3f))) &&
           connect(m_pMaintainReflectionSize, SIGNAL(clicked(bool)), m_pPropertiesPanel,
                   SLOT(slotMaintainReflectionSizeChanged(bool))) &&
           connect(m_pRotationSpace, SIGNAL(activated(int)), m_pPropertiesPanel,
                   SLOT(slotRotationSpaceChanged(int))) &&
           connect(m_pAdvancedRotations, SIGNAL(clicked(bool)), m_pPropertiesPanel,
                   SLOT(slotEnableAdvancedRotations(bool)));
}

void CSLCommonProjectionPropsEx::CreateLayout()
{
    // The rows are kept as members after their layouts go into the grid, because later calls show,
    // hide or enable them as a unit.
    m_pOptionsRow.reset(Row(m_pMaintainReflectionSize, "Options", false));
    m_pLightPaintRow.reset(Row(m_pLightPaintPos, "LightPaint Pos", false));
    m_pRotationsRow.reset(Row(m_pAdvancedRotations, "Rotations", false));
    m_pRotationModeRow.reset(Row(m_pRotationSpace, "Rotation Mode", false));
    m_pAdjustmentsRow.reset(Row(m_pAdjustments, "Adjustments", true));
    // Kept in a member because ShowAreaLightSettings hides it together with the two rows above it;
    // the separator below the sliders stays.
    m_pLightPaintSeparator = new CZarimLineSpacer(nullptr);

    auto* layout = new CZarimGridLayout(this);
    layout->addLayout(m_pOptionsRow->m_pLayout, 0, 0, 1, -1);
    layout->addLayout(m_pLightPaintRow->m_pLayout, 1, 0, 1, -1);
    layout->addWidget(m_pLightPaintSeparator, 2, 0, 1, -1);
    layout->addWidget(m_pHandleSet, 3, 0, 1, -1);
    layout->addWidget(new CZarimLineSpacer(nullptr), 4, 0, 1, -1);
    layout->addLayout(m_pRotationsRow->m_pLayout, 5, 0, 1, -1);
    layout->addLayout(m_pRotationModeRow->m_pLayout, 6, 0);
    layout->addWidget(new CZarimGridLayoutSpacer(nullptr, 6, false), 6, 1);
    layout->addLayout(m_pAdjustmentsRow->m_pLayout, 7, 0, 1, -1);
}

Imath::V2f CSLCommonProjectionPropsEx::GetCenterOffset() const
{
    // Before Startup there are no rows to read, and the offset counts as zero.
    if (!m_pHandleU || !m_pHandleV)
        return Imath::V2f(0.0f, 0.0f);
    return Imath::V2f(m_pHandleU->GetCurrentValue(), m_pHandleV->GetCurrentValue());
}

bool CSLCommonProjectionPropsEx::GetMaintainReflectionSize() const
{
    return m_pMaintainReflectionSize && m_pMaintainReflectionSize->isChecked();
}

void CSLCommonProjectionPropsEx::SetCenterOffset(const Imath::V2f& offset)
{
    if (!m_pHandleSet)
        return;
    // Both rows are set before the single repaint, so x and y change on screen together.
    m_pHandleSet->Initialise(0, offset.x);
    m_pHandleSet->Initialise(1, offset.y);
    m_pHandleSet->repaint();
}

void CSLCommonProjectionPropsEx::SetLightPaintPosition(const Imath::V3f& position)
{
    if (m_pLightPaintPos && m_pLightPaintPos->Initialise(position))
        m_pLightPaintPos->repaint();
}

void CSLCommonProjectionPropsEx::SetMaintainReflectionSize(bool maintain)
{
    // setChecked does not emit clicked, the signal the panel listens to, so loading a node's value
    // is not taken for an edit. SetCheckAdvancedRotations relies on the same.
    if (m_pMaintainReflectionSize)
        m_pMaintainReflectionSize->setChecked(maintain);
}

void CSLCommonProjectionPropsEx::SetCheckAdvancedRotations(bool advanced)
{
    if (m_pAdvancedRotations)
        m_pAdvancedRotations->setChecked(advanced);
}

void CSLCommonProjectionPropsEx::SetRotationSpace(eRotationSpace space)
{
    if (m_pRotationSpace)
        ZARIMSetComboBoxIndexFromValue(m_pRotationSpace, space);
}

void CSLCommonProjectionPropsEx::SetActive(bool active)
{
    if (m_pHandleSet)
        m_pHandleSet->SetActive(active);
}

void CSLCommonProjectionPropsEx::ShowOffsets(bool show)
{
    // The handle rows are not hidden: the flag only sets whether they are active.
    SetActive(show);
}

void CSLCommonProjectionPropsEx::ShowAreaLightSettings(bool show)
{
    // The separator follows these two rows, so no line is left standing above the sliders when
    // they are hidden.
    for (CZarimNamedGuiItem* row : {m_pOptionsRow.get(), m_pLightPaintRow.get()}) {
        if (row && show)
            row->show();
        else if (row)
            row->hide();
    }
    if (m_pLightPaintSeparator)
        m_pLightPaintSeparator->setVisible(show);
}

void CSLCommonProjectionPropsEx::EnableAdvancedRotationStates(bool enable)
{
    EnableRow(m_pRotationsRow, enable);
}

void CSLCommonProjectionPropsEx::SetRotationSpaceState(bool enable)
{
    EnableRow(m_pRotationModeRow, enable);
}

void CSLCommonProjectionPropsEx::SetAdvancedRotationStates(bool x, bool y, bool z)
{
    // One permitted axis is enough to enable the mode row, the adjustments row, Flip and Reset.
    // With x and z false and y true, all of these are enabled, and the last loop leaves only the y
    // button usable among the three. With all three false, everything here is disabled.
    const bool any = x || y || z;
    EnableRow(m_pRotationModeRow, any);
    EnableRow(m_pAdjustmentsRow, any);
    for (QWidget* button : {static_cast<QWidget*>(m_pReset), static_cast<QWidget*>(m_pFlip)}) {
        if (button)
            button->setEnabled(any);
    }
    const std::pair<CDragButton*, bool> buttons[] = {
        {m_pRotateX, x}, {m_pRotateY, y}, {m_pRotateZ, z}};
    for (const auto& [button, enable] : buttons) {
        if (button)
            button->setEnabled(enable);
    }
}

void CSLCommonProjectionPropsEx::slotRotationStep(int nSteps)
{
    // sender() is set only while a signal is being delivered; once the buttons exist, a direct
    // call matches none of them and is dropped.
    const QObject* from = sender();
    eRotations axis;
    if (from == m_pRotateX)
        axis = eRot_X;
    else if (from == m_pRotateY)
        axis = eRot_Y;
    else if (from == m_pRotateZ)
        axis = eRot_Z;
    else
        return;
    // A step counts as one degree and is converted to radians: 90 steps give about 1.571, and a
    // negative count turns the other way. The end of the change is reported separately by
    // slotChangesComplete.
    m_geometry.RotateDelta(axis, static_cast<float>(nSteps) / kDegreesPerRadian);
}

void CSLCommonProjectionPropsEx::slotResetRotations()
{
    m_geometry.ResetRotations();
}

void CSLCommonProjectionPropsEx::slotFlipRotations()
{
    // A flip is a half turn about y. No drag button reports its end, so the change is completed
    // here at once.
    m_geometry.RotateDelta(eRot_Y, kPi);
    m_geometry.ChangesComplete();
}

void CSLCommonProjectionPropsEx::slotChangesComplete()
{
    m_geometry.ChangesComplete();
}
