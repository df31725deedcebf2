/*
 * Shows the program's preferences and writes the changed ones to the settings. Startup reads the
 * values in force, builds the rows and lists, selects those values and calls LayOut; the slots
 * rely on the widgets it makes. The values read at the start stay as the baseline that OK compares
 * with before it writes. The view list is filled from the OCIO configuration its row names, and
 * again when that row signals a change. The image cache entry has its own validity check, shared
 * by its note, the event filter and OK.
 */
#include "dialogs/CApplicationProperties.h"

#include "dialogs/COCIOPreferenceCtrl.h"
#include "dialogs/CPreferenceCtrl.h"
#include "kit/CButtonsCancel.h"
#include "kit/CButtonsOK.h"
#include "kit/CErrorDialog.h"
#include "kit/CFloatingPointEditBox.h"
#include "kit/CZarimComboBox2.h"
#include "kit/CZarimGridLayout.h"
#include "kit/CZarimGridLayoutPadding.h"
#include "kit/CZarimGridLayoutSpacer.h"
#include "kit/CZarimLabel.h"
#include "kit/CZarimNamedGuiItem.h"
#include "kit/CZarimPushButton.h"
#include "kit/IZarimSettings.h"
#include "scene/shading/IGlobalDataController.h"
#include "scene/shading/OcioConfigFile.h"

#include <OpenColorIO/OpenColorIO.h>

#include <QEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPalette>

#include <algorithm>
#include <cmath>
#include <iostream>

namespace OCIO = OCIO_NAMESPACE;

namespace {

// scCacheRangeNote spells these limits out, so it has to change with them.
constexpr unsigned scMinCacheSize = 1;
constexpr unsigned scMaxCacheSize = 100000;
constexpr int scListWidth = 100;
constexpr int scCaptionWidth = 150;
// The colour of the notes beside the rows, as the preference rows show theirs.
const QColor scNoteColour(80, 80, 80);
const char* const scRestartNote = "Restart Required";
const char* const scCacheRangeNote = "Invalid Setting: 1 to 100000";

// Selects the item with that text; false when there is none.
bool SelectText(CZarimComboBox2& list, unsigned value)
{
    // The whole text must match, so that 1 does not select 16 or 1024.
    const int index = list.findText(QString::number(value), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
        return false;
    list.setCurrentIndex(index);
    return true;
}

// Compares the float kept as item data, not the rounded text shown. Exact equality works for a
// scale that is the same float as one in the list; with no match the selection is left alone.
bool SelectScale(CZarimComboBox2& list, float scale)
{
    for (int i = 0; i < list.count(); ++i) {
        if (list.itemData(i, Qt::UserRole).toFloat() == scale) {
            list.setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

// The list's current text as a number; false when it is empty or not a number.
bool CurrentNumber(const CZarimComboBox2& list, unsigned& value)
{
    bool ok = false;
    // A text that is no number sets value to 0, so callers look at the result first.
    value = list.currentText().toUInt(&ok);
    return ok;
}

} // namespace

// Makes no widgets: the pointers stay null until Startup, which can report a failure as a
// constructor here does not.
CApplicationProperties::CApplicationProperties(std::string windowName, QWidget* parent,
                                               IZarimSettings& settings, IGlobalData& globalData,
                                               IGlobalDataController& controller)
    : CZarimDlg(parent,
                Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint,
                windowName + "_AP", settings)
    , m_pImageCacheBox(nullptr)
    , m_pImageCacheNote(nullptr)
    , m_uCacheSize(0)
    , m_pPresetsRow(nullptr)
    , m_pLogDirectoryRow(nullptr)
    , m_pLogLevelRow(nullptr)
    , m_pProxyFolderRow(nullptr)
    , m_pProxyMapSizeList(nullptr)
    , m_pProxyCardSizeList(nullptr)
    , m_pDefaultViewList(nullptr)
    , m_pSmartDollyList(nullptr)
    , m_uBaseProxyImageResolution(0)
    , m_uBaseProxyCardResolution(0)
    , m_fSmartDollyScale(1.0f)
    , m_pOCIORow(nullptr)
    , m_pOkButton(nullptr)
    , m_pCancelButton(nullptr)
    , m_pResetButton(nullptr)
    , m_rSettings(settings)
    , m_rGlobalData(globalData)
    , m_rController(controller)
{
}

// Defined here, where CZarimNamedGuiItem is a complete type, as deleting the items held in
// m_vLines needs.
CApplicationProperties::~CApplicationProperties() = default;

bool CApplicationProperties::Startup()
{
    // These four members are not updated when the person edits something; they hold what was in
    // force when the dialog was built, for OK to compare with.
    m_rController.QueryOIIOImageCacheSize(m_uCacheSize);
    m_rController.QueryBaseProxyImageResolution(m_uBaseProxyImageResolution);
    m_rController.QueryBaseProxyCardResolution(m_uBaseProxyCardResolution);
    m_rController.QuerySmartDollyScale(m_fSmartDollyScale);

    m_pImageCacheBox = new CFloatingPointEditBox(
        static_cast<float>(scMinCacheSize), static_cast<float>(scMaxCacheSize), 0, 256.0f,
        "Image Cache Size. If you are bringing in your own content then this should be set to "
        "at least 1,500 (MB). Restart Required.");
    m_pImageCacheBox->setParent(this);
    m_pImageCacheBox->setWrapping(false);
    // Any number can be typed, so that an entry out of range is told rather than refused key by
    // key; OK refuses it.
    m_pImageCacheBox->setRange(0.0, 999999999.0);
    m_pImageCacheNote = new CZarimLabel(scRestartNote, this);
    m_pPresetsRow = new CPreferenceCtrl(this, m_rSettings, m_rGlobalData,
                                        IGlobalData::eSN_PresetsDirectory, m_rController);
    m_pLogDirectoryRow = new CPreferenceCtrl(this, m_rSettings, m_rGlobalData,
                                             IGlobalData::eSN_LogFile, m_rController);
    m_pLogLevelRow = new CPreferenceCtrl(this, m_rSettings, m_rGlobalData,
                                         IGlobalData::eSN_LogLevel, m_rController);
    m_pProxyFolderRow = new CPreferenceCtrl(this, m_rSettings, m_rGlobalData,
                                            IGlobalData::eSN_ProxyImageDirectory, m_rController);
    m_pProxyMapSizeList = new CZarimComboBox2(this, scListWidth);
    m_pProxyCardSizeList = new CZarimComboBox2(this, scListWidth);
    m_pDefaultViewList = new CZarimComboBox2(this, scListWidth);
    m_pSmartDollyList = new CZarimComboBox2(this, scListWidth);
    m_pOCIORow = new COCIOPreferenceCtrl(this, m_rSettings, m_rGlobalData,
                                         IGlobalData::eSN_OCIOConfig, m_rController);
    m_pOkButton = new CButtonsOK(this);
    m_pCancelButton = new CButtonsCancel(this);
    m_pResetButton = new CZarimPushButton("Reset all to Default", this, 125);

    // Just the value shown is clamped: a size of 250000 appears as 100000 while m_uCacheSize keeps
    // 250000. The first row that fails stops the rest from starting.
    if (!m_pImageCacheBox->Startup(
            static_cast<float>(std::clamp(m_uCacheSize, scMinCacheSize, scMaxCacheSize))) ||
        !m_pPresetsRow->Startup(true) || !m_pLogDirectoryRow->Startup(true) ||
        !m_pLogLevelRow->Startup(false) || !m_pProxyFolderRow->Startup(true) ||
        !m_pOCIORow->Startup()) {
        qDebug("*** CApplicationProperties::Startup: Failed to initialise UI ***");
        return false;
    }

    m_pProxyMapSizeList->setToolTip("Select Proxy Image Size");
    // The texts must be plain numbers: SelectText finds a size by its text and CurrentNumber reads
    // it back from there.
    for (const char* size : {"646", "1000", "1500", "3000"})
        m_pProxyMapSizeList->addItem(size);
    m_pSmartDollyList->setToolTip(
        "Scale the Area Lights' Smart Dolly value (so to handle geometry from mm to km scales)");
    // The scale travels as item data, because OK and SelectScale read it from there; the text is
    // for display.
    for (float scale : {0.01f, 0.1f, 1.0f, 10.0f, 100.0f})
        m_pSmartDollyList->addItem(QString::number(static_cast<double>(scale)), scale);
    m_pProxyCardSizeList->setToolTip("Select Proxy Card Size");
    // Powers of two from 1 to 1024, eleven items.
    for (unsigned size = 1; size <= 1024; size *= 2)
        m_pProxyCardSizeList->addItem(QString::number(size));

    // Needs the OCIO row started, since the row's preference names the configuration to read, and
    // the view list made.
    PopulateAvailableOCIOViews();
    // Kept so that OK can tell a view the person chose from the one that was merely shown.
    m_strShownView = m_pDefaultViewList->currentText();

    // A size that is not among the items, say 2000, fails the whole Startup, whereas an unlisted
    // scale below falls back to showing 1.
    if (!SelectText(*m_pProxyMapSizeList, m_uBaseProxyImageResolution)) {
        qDebug("*** CApplicationProperties::Startup: Failed to set proxy image size combo box ***");
        return false;
    }
    if (!SelectScale(*m_pSmartDollyList, m_fSmartDollyScale))
        SelectScale(*m_pSmartDollyList, 1.0f);
    if (!SelectText(*m_pProxyCardSizeList, m_uBaseProxyCardResolution)) {
        qDebug("*** CApplicationProperties::Startup: Failed set proxy card size combo box***");
        return false;
    }

    if (!connect(m_pOkButton, &CButtonsOK::itemOkButtonPressed, this,
                 &CApplicationProperties::slotOkButtonPressed) ||
        !connect(m_pCancelButton, &CButtonsCancel::itemCancelButtonPressed, this,
                 &CApplicationProperties::slotCancelButtonPressed) ||
        !connect(m_pResetButton, &QPushButton::clicked, this,
                 &CApplicationProperties::slotResetAllButtonPressed) ||
        !connect(m_pOCIORow, &COCIOPreferenceCtrl::signalOCIOItemChange, this,
                 &CApplicationProperties::slotOCIOConfigChanged))
        return false;
    // The line edit inside the box reports each change of the text as it is typed, including texts
    // that are not yet a valid number, which the note has to judge.
    auto* cacheText = m_pImageCacheBox->findChild<QLineEdit*>();
    if (!cacheText || !connect(cacheText, &QLineEdit::textChanged, this,
                               &CApplicationProperties::TellImageCacheEntry))
        return false;
    // The box got its first text before the connection was made, so the note is brought up to date
    // by hand once.
    TellImageCacheEntry(cacheText->text());
    // Lets eventFilter see the box lose the focus before the box itself handles it.
    m_pImageCacheBox->installEventFilter(this);

    if (!LayOut())
        return false;

    QPalette colours = palette();
    colours.setColor(QPalette::All, QPalette::Window, QColor(60, 60, 61));
    setPalette(colours);
    setAutoFillBackground(true);
    setWindowTitle("Lumerin Preferences");
    return true;
}

// Builds one row for each entry of a table, then the button row, and sets both into an outer grid
// whose padding widgets form the margins. It runs after all the controls exist, as the table takes
// their pointers and the widths are measured from their fonts.
bool CApplicationProperties::LayOut()
{
    struct Line
    {
        QWidget* control;
        const char* caption;
        // The unit shown after the control, and a note after that; null for none.
        const char* unit;
        QWidget* note;
        unsigned spacer;
    };
    const Line lines[] = {
        {m_pPresetsRow, "Preset Directory:", nullptr, nullptr, 0},
        {m_pProxyFolderRow, "Proxy Directory:", nullptr, nullptr, 0},
        {m_pProxyMapSizeList, "Proxy Map Size:", "pixels wide", nullptr, 3},
        {m_pProxyCardSizeList, "Proxy Area Light Size:", "pixels wide", nullptr, 3},
        {m_pSmartDollyList, "Smart Dolly Scalar:", nullptr, nullptr, 3},
        {m_pImageCacheBox, "Image Cache:", "MB", m_pImageCacheNote, 6},
        {m_pOCIORow, "OCIO Config:", nullptr, nullptr, 0},
        {m_pDefaultViewList, "OCIO Default View:", nullptr, nullptr, 3},
        {m_pLogDirectoryRow, "Log File:", nullptr, nullptr, 0},
        {m_pLogLevelRow, "Log Level:", nullptr, nullptr, 0},
    };
    // The note keeps the room of its longer text, so the dialog does not change as it changes.
    const QFontMetrics noteFont = m_pImageCacheNote->fontMetrics();
    m_pImageCacheNote->setMinimumWidth(
        std::max(noteFont.horizontalAdvance(scRestartNote),
                 noteFont.horizontalAdvance(scCacheRangeNote)) +
        2 * m_pImageCacheNote->margin() + m_pImageCacheNote->indent() + 10);
    // Captions keep at least their designed width and never clip with a larger font.
    int captionWidth = scCaptionWidth;
    // One width serves all rows, so the controls start at the same place; the four spaces measured
    // with each caption leave room after it.
    for (const Line& line : lines)
        captionWidth = std::max(captionWidth,
                                fontMetrics().horizontalAdvance(QString(line.caption) + "    "));
    // The width given at construction is a minimum, widened when the label needs more in the
    // current font.
    m_pResetButton->setFixedWidth(std::max(m_pResetButton->width(),
                                           m_pResetButton->sizeHint().width()));
    // Made without a parent: the outer grid takes it over when it is added there.
    auto* linesLayout = new CZarimGridLayout(nullptr);
    int row = 0;
    for (const Line& line : lines) {
        // m_vLines keeps the named items for the life of the dialog; their layouts go into
        // linesLayout.
        m_vLines.push_back(std::make_unique<CZarimNamedGuiItem>(line.control, line.caption,
                                                                captionWidth, false,
                                                                Qt::AlignVCenter));
        CZarimGridLayout* layout = m_vLines.back()->m_pLayout;
        if (!layout)
            return false;
        // The columns before this one are left to the named item. What follows takes the next free
        // column, so the spacer lands in column 2 for the dolly scale, 3 after a unit, and 5 for
        // the image cache, where unit, padding and note come first.
        int column = 2;
        if (line.unit)
            layout->addWidget(new CZarimLabel(line.unit, nullptr), 0, column++);
        if (line.note) {
            layout->addWidget(new CZarimGridLayoutPadding(nullptr, 10, 0), 0, column++);
            layout->addWidget(line.note, 0, column++);
        }
        if (line.spacer != 0)
            layout->addWidget(new CZarimGridLayoutSpacer(nullptr, line.spacer, false), 0, column);
        linesLayout->addLayout(layout, row++, 0);
    }

    auto* buttons = new CZarimGridLayout(nullptr);
    buttons->addWidget(new CZarimGridLayoutPadding(nullptr, 155, 0), 0, 0);
    buttons->addWidget(m_pResetButton, 0, 1);
    buttons->addWidget(new CZarimGridLayoutSpacer(nullptr, 5, false), 0, 2);
    buttons->addWidget(m_pOkButton, 0, 3);
    buttons->addWidget(new CZarimGridLayoutPadding(nullptr, 10, 0), 0, 4);
    buttons->addWidget(m_pCancelButton, 0, 5);
    buttons->addWidget(new CZarimGridLayoutPadding(nullptr, 10, 0), 0, 6);

    // Given the dialog as parent, this grid becomes its layout, and the widgets in the nested
    // layouts become the dialog's children.
    auto* grid = new CZarimGridLayout(this);
    grid->addWidget(new CZarimGridLayoutPadding(nullptr, 1, 15), 0, 0, 1, 3);
    grid->addWidget(new CZarimGridLayoutPadding(nullptr, 15, 0), 1, 0);
    grid->addLayout(linesLayout, 1, 1);
    grid->addWidget(new CZarimGridLayoutPadding(nullptr, 15, 0), 1, 2);
    grid->addWidget(new CZarimGridLayoutPadding(nullptr, 1, 23), 2, 0, 1, 3);
    grid->addLayout(buttons, 3, 1);
    grid->addWidget(new CZarimGridLayoutPadding(nullptr, 1, 15), 4, 0, 1, 3);
    return true;
}

// Refills the view list from the configuration file the OCIO row names, or from OpenColorIO's
// current configuration when the row names none. Each path out after the list is cleared ends in
// SyncOCIOViewsToCurrentSettings, so a refill does not keep the selection made before it.
void CApplicationProperties::PopulateAvailableOCIOViews()
{
    if (!m_pDefaultViewList)
        return;
    m_pDefaultViewList->clear();
    const std::string path = m_pOCIORow ? m_pOCIORow->GetPreference() : std::string();
    std::string refused;
    OCIO::ConstConfigRcPtr config = path.empty() ? nullptr : ReadOcioConfigFile(path, refused);
    if (!path.empty() && !config) {
        std::cerr << "OpenColorIO Error: colour configuration not loaded: " << refused
                  << std::endl;
        // The list stays empty here, which OK takes as a sign to leave the stored view alone.
        SyncOCIOViewsToCurrentSettings();
        return;
    }
    try {
        if (!config)
            config = OCIO::GetCurrentConfig();
        // A view that two displays share gives two items, told apart by the display in brackets.
        // The whole text, "view (display)", is what the setting stores and what the later lookup
        // matches, so changing its form would orphan stored views.
        for (int d = 0; d < config->getNumDisplays(); ++d) {
            const char* display = config->getDisplay(d);
            for (int v = 0; v < config->getNumViews(display); ++v)
                m_pDefaultViewList->addItem(
                    QString::fromUtf8(config->getView(display, v)) + " (" +
                        QString::fromUtf8(display) + ")",
                    v);
        }
    } catch (const OCIO::Exception& exception) {
        // Items added before the exception stay in the list.
        std::cerr << "OpenColorIO Error: " << exception.what() << std::endl;
    }
    SyncOCIOViewsToCurrentSettings();
}

void CApplicationProperties::SyncOCIOViewsToCurrentSettings()
{
    std::string view;
    m_rSettings.GetSetting("OCIODefaultView", view);
    // A stored view that is not in the list shows the first item instead; on an empty list index 0
    // selects nothing.
    const int index = m_pDefaultViewList->findText(QString::fromStdString(view),
                                                   Qt::MatchExactly | Qt::MatchCaseSensitive);
    m_pDefaultViewList->setCurrentIndex(index >= 0 ? index : 0);
}

// Checks the cache entry before it writes anything, so a refused OK leaves all settings as they
// were. After that each setting is handled on its own and the dialog closes with result 1.
void CApplicationProperties::slotOkButtonPressed()
{
    // An image cache entry that its note calls invalid is refused: the dialog stays open with
    // the entry selected and nothing is stored. An entry the box has already put back to the
    // value before it (leaving the box) is told once, and that value kept.
    if (!IsImageCacheEntryValid(m_pImageCacheBox->text()) || m_bImageCacheEntryPutBack) {
        // Cleared so that a second OK accepts the value the box put back.
        m_bImageCacheEntryPutBack = false;
        m_pImageCacheBox->setFocus(Qt::OtherFocusReason);
        m_pImageCacheBox->selectAll();
        // Set here directly, since a refusal need not change the entry's text and so may not run
        // TellImageCacheEntry.
        m_pImageCacheNote->setText(scCacheRangeNote, scNoteColour);
        return;
    }

    bool restart = false;

    // Compared with what the box showed at the start: a size in force beyond the box's range
    // is not stored clamped by an OK without edits.
    const double typed = std::trunc(static_cast<double>(m_pImageCacheBox->GetValue()));
    // With 250000 in force the box showed 100000; left alone, typed is 100000 as well and nothing
    // is written. Typing 1500 differs and is stored.
    const unsigned shown = std::clamp(m_uCacheSize, scMinCacheSize, scMaxCacheSize);
    // The check at the top has bounded the entry to 1 to 100000, so the conversion to unsigned
    // cannot overflow.
    if (typed != static_cast<double>(shown))
        m_rSettings.SetSetting("oiioimagecachesize", static_cast<unsigned>(typed));

    const std::pair<CPreferenceCtrl*, const char*> folders[] = {
        {m_pPresetsRow, "PresetDir"}, {m_pProxyFolderRow, "ProxyImageDir"}};
    for (const auto& folder : folders) {
        // Removal is asked first and wins over a dirty row: the key is then dropped from the
        // settings rather than stored with a value.
        if (folder.first->RemoveSetting()) {
            m_rSettings.RemoveSetting(folder.second);
            restart = true;
        } else if (folder.first->IsDirty()) {
            m_rSettings.SetSetting(folder.second, folder.first->GetPreference());
            restart = true;
        }
    }

    unsigned size = 0;
    // With 1500 in force, choosing 3000 stores 3000, while leaving 1500 writes nothing. A list
    // without a readable number is skipped.
    if (CurrentNumber(*m_pProxyMapSizeList, size) && size != m_uBaseProxyImageResolution)
        m_rSettings.SetSetting("TempFileRes", size);
    if (CurrentNumber(*m_pProxyCardSizeList, size) && size != m_uBaseProxyCardResolution)
        m_rSettings.SetSetting("TempCardRes", size);

    // With no item selected the data is an invalid QVariant, converts stays false and the stored
    // scale is kept.
    const QVariant scaleData = m_pSmartDollyList->currentData(Qt::UserRole);
    bool converts = false;
    const float scale = scaleData.toFloat(&converts);
    if (converts && scale != m_fSmartDollyScale)
        m_rSettings.SetSetting("SmartDollyScale", scale);

    if (m_pOCIORow->RemoveSetting())
        m_rSettings.RemoveSetting("OCIOConfig");
    else if (m_pOCIORow->IsDirty())
        m_rSettings.SetSetting("OCIOConfig", m_pOCIORow->GetPreference());

    // Only a view other than the one shown at the start is stored: a stored view that the
    // configuration lacks stays. An empty list (a configuration that could not be read) leaves
    // the stored view alone too.
    if (m_pDefaultViewList->count() > 0 && m_pDefaultViewList->currentText() != m_strShownView)
        m_rSettings.SetSetting("OCIODefaultView",
                               m_pDefaultViewList->currentText().toLatin1().toStdString());

    // Shown before done, while the dialog is still open to be the warning's parent.
    if (restart)
        CErrorDialog::ShowWarning(this,
                                  "Some of the settings you've altered will require a restart "
                                  "of Lumerin to take effect.",
                                  CErrorDialog::EDF_NONE);
    done(1);
}

// Judges the text in the box's own locale, so digits and separators are read the way the box
// writes them. The limits are included: 1 and 100000 pass, while 0, 100001 and an empty text do
// not.
bool CApplicationProperties::IsImageCacheEntryValid(const QString& text) const
{
    bool number = false;
    const double size = m_pImageCacheBox->locale().toDouble(text, &number);
    return number && size >= scMinCacheSize && size <= scMaxCacheSize;
}

// Runs at each change of the entry's text and chooses between the two notes.
void CApplicationProperties::TellImageCacheEntry(const QString& text)
{
    // The person's typing, not the box putting an entry back as it loses the focus.
    if (m_pImageCacheBox->hasFocus())
        m_bImageCacheEntryPutBack = false;
    // When an emptied box loses the focus, the value it puts back is valid by itself; the flag
    // keeps the invalid note up, so the person sees that the entry was not taken.
    const bool valid = IsImageCacheEntryValid(text) && !m_bImageCacheEntryPutBack;
    m_pImageCacheNote->setText(valid ? scRestartNote : scCacheRangeNote, scNoteColour);
}

// A filter runs before the box handles the event, so the text read here is still the one typed.
// After the box's own handling it could already be the earlier value, and the bad entry would go
// unnoticed.
bool CApplicationProperties::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving the box puts an entry it cannot take back to the value before it.
    if (watched == m_pImageCacheBox && event->type() == QEvent::FocusOut &&
        !IsImageCacheEntryValid(m_pImageCacheBox->text()))
        m_bImageCacheEntryPutBack = true;
    // The event is only observed: the box still gets it unless the base class holds it back.
    return CZarimDlg::eventFilter(watched, event);
}

void CApplicationProperties::slotCancelButtonPressed()
{
    // Result 0 tells the caller of a cancel, against 1 from OK; no setting is written on this way
    // out.
    done(0);
}

// Puts defaults into the controls; the cache size, proxy size, scale and view chosen here reach
// the settings only through OK, which compares them with the baseline as if they had been typed.
void CApplicationProperties::slotResetAllButtonPressed()
{
    m_pPresetsRow->DefaultPreference();
    m_pProxyFolderRow->DefaultPreference();
    m_pOCIORow->DefaultPreference();
    unsigned cacheSize = 0;
    // When the default cannot be had, the entry stays as it is rather than becoming 0.
    if (m_rController.GetDefaultOIIOImageCacheSize(cacheSize) != IGlobalData::eST_Failed)
        m_pImageCacheBox->SetValue(static_cast<float>(cacheSize));
    unsigned resolution = 0;
    if (m_rController.GetDefaultProxyImageResolution(resolution) != IGlobalData::eST_Failed)
        SelectText(*m_pProxyMapSizeList, resolution);
    SelectScale(*m_pSmartDollyList, 1.0f);
    // Comes after the OCIO row's reset, because a change signalled by that row refills this list
    // and selects the stored view again.
    m_pDefaultViewList->setCurrentIndex(0);
}

void CApplicationProperties::slotOCIOConfigChanged()
{
    // m_strShownView is not refreshed, so OK goes on comparing with the view shown when the dialog
    // was built.
    PopulateAvailableOCIOViews();
}
