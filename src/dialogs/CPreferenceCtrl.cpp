/*
 * Runs a preference row for one folder. Startup creates the field, the buttons and the source
 * label, wires the buttons and loads the value; UpdateGUI then decides by the setting's type how
 * the path is drawn and which controls show. A stored folder is the field's real text, while a
 * default or environment folder is just its placeholder, and GetPreference relies on that
 * difference. A folder picked with the choose button goes through ApplyChosenFolder, which updates
 * the current value, redraws the row, marks it dirty and emits signalRefreshPreference.
 */
#include "dialogs/CPreferenceCtrl.h"

#include "kit/CFileHelper.h"
#include "kit/CZarimGridLayout.h"
#include "kit/CZarimGridLayoutPadding.h"
#include "kit/CZarimGridLayoutSpacer.h"
#include "kit/CZarimLabel.h"
#include "kit/CZarimPushButton.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QUrl>

#include <algorithm>

namespace {

// Two buttons of 65 and two gaps of 5 add up to the panel's 140, so these numbers have to change
// together.
constexpr int scButtonWidth = 65;
constexpr int scPanelWidth = 140;
// The label panel's gap and spacer beside its label.
constexpr int scLabelGaps = 5 + 2;
const QColor scLabelColour(80, 80, 80);

QString Local(const std::string& text)
{
    return QString::fromLocal8Bit(text.data(), static_cast<int>(text.size()));
}

// The folder as one spelling: symbolic links resolved when it exists, no trailing separator.
QString CanonicalFolder(const std::string& folder)
{
    const QString path = QDir::fromNativeSeparators(Local(folder));
    // Empty when the folder does not exist; the path as written then stands in for it.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // Also removes "." and ".." steps and doubled separators: "/maps/old/../" becomes "/maps".
    return QDir::cleanPath(canonical.isEmpty() ? path : canonical);
}

} // namespace

CPreferenceCtrl::CPreferenceCtrl(QWidget* parent, IZarimSettings& settings,
                                 IGlobalData& globalData, IGlobalData::eSettingName setting,
                                 IGlobalDataController& controller)
    : QWidget(parent)
    , IPreferenceCtrl(settings, globalData, setting, controller)
    , m_pPathField(nullptr)
    , m_pChooseButton(nullptr)
    , m_pDefaultButton(nullptr)
    , m_pOpenButton(nullptr)
    , m_pSourceLabel(nullptr)
    , m_pButtonPanel(nullptr)
    , m_pLabelPanel(nullptr)
{
}

bool CPreferenceCtrl::Startup()
{
    // The plain form of Startup includes the open button.
    return Startup(true);
}

bool CPreferenceCtrl::Startup(bool withOpenButton)
{
    m_pPathField = new QLineEdit(this);
    m_pButtonPanel = new QWidget(this);
    m_pLabelPanel = new QWidget(this);
    m_pChooseButton = new CZarimPushButton("Choose...", m_pButtonPanel, scButtonWidth);
    m_pDefaultButton = new CZarimPushButton("Default", m_pButtonPanel, scButtonWidth);
    // Without it the pointer stays null, which is why the later uses test it first.
    if (withOpenButton)
        m_pOpenButton = new CZarimPushButton("Open....", this, scButtonWidth);
    m_pSourceLabel = new CZarimLabel(m_pLabelPanel);

    // The path cannot be typed, so a new folder has to come through the buttons.
    m_pPathField->setReadOnly(true);
    m_pPathField->setMinimumWidth(300);
    m_pChooseButton->setToolTip("Change this location");
    m_pDefaultButton->setToolTip("Restore default setting");
    if (m_pOpenButton)
        m_pOpenButton->setToolTip("Open this location");
    // The label panel is wider than its buttons' twin where the longest source text needs it,
    // as the label itself measures it: in its resolved font, with its frame, padding and the
    // indent that keeps the text off the frame.
    m_pSourceLabel->setText("Via Environment Variable", scLabelColour);
    // Applies the style sheet now; before that the size hint could be measured with another font
    // and frame.
    m_pSourceLabel->ensurePolished();
    const int labelWidth = m_pSourceLabel->sizeHint().width() + scLabelGaps;
    // The text was there to be measured. The width fixed below keeps room for it.
    m_pSourceLabel->setText(QString(), scLabelColour);
    m_pButtonPanel->setFixedWidth(scPanelWidth);
    m_pLabelPanel->setFixedWidth(std::max(scPanelWidth, labelWidth));

    // A failed connection ends the startup before the layouts are made and the value is loaded.
    if (!connect(m_pChooseButton, &QPushButton::clicked, this,
                 &CPreferenceCtrl::slotChooseButtonPressed) ||
        !connect(m_pDefaultButton, &QPushButton::clicked, this,
                 &CPreferenceCtrl::slotDefaultButtonPressed) ||
        (m_pOpenButton && !connect(m_pOpenButton, &QPushButton::clicked, this,
                                   &CPreferenceCtrl::slotOpenButtonPressed)))
        return false;

    auto* buttons = new CZarimGridLayout(m_pButtonPanel);
    buttons->addWidget(m_pChooseButton, 0, 0);
    buttons->addWidget(new CZarimGridLayoutPadding(m_pButtonPanel, 5, 0), 0, 1);
    buttons->addWidget(m_pDefaultButton, 0, 2);
    buttons->addWidget(new CZarimGridLayoutPadding(m_pButtonPanel, 5, 0), 0, 3);

    auto* label = new CZarimGridLayout(m_pLabelPanel);
    label->addWidget(m_pSourceLabel, 0, 0);
    label->addWidget(new CZarimGridLayoutPadding(m_pLabelPanel, 5, 0), 0, 1);
    label->addWidget(new CZarimGridLayoutSpacer(m_pLabelPanel, 2, false), 0, 2);

    auto* row = new CZarimGridLayout(this);
    row->addWidget(m_pPathField, 0, 0);
    row->addWidget(new CZarimGridLayoutPadding(this, 5, 0), 0, 1);
    // The button panel and the label panel share one cell. UpdateGUI shows the buttons where the
    // user may set the folder and the label where its source is to be told.
    row->addWidget(m_pButtonPanel, 0, 2);
    row->addWidget(m_pLabelPanel, 0, 2);
    // A gap as wide as the button takes its place, so rows with and without it line up.
    if (m_pOpenButton)
        row->addWidget(m_pOpenButton, 0, 3);
    else
        row->addWidget(new CZarimGridLayoutPadding(this, scButtonWidth, 0), 0, 3);
    row->addWidget(new CZarimGridLayoutPadding(this, 10, 0), 0, 4);

    // Comes last because UpdateGUI works on the widgets made above and returns at once without a
    // path field.
    ReloadPreference();
    return true;
}

std::string CPreferenceCtrl::GetPreference() const
{
    // Reads the text and not the placeholder, so a default or environment folder gives an empty
    // string and is not mistaken for a folder the user stored.
    return m_pPathField ? m_pPathField->text().toLocal8Bit().toStdString() : std::string();
}

void CPreferenceCtrl::UpdateGUI(const std::string& text, IGlobalData::eSettingType type)
{
    if (!m_pPathField)
        return;
    const QString value = Local(text);
    // A text left from a stored folder would hide the new placeholder and still be returned by
    // GetPreference.
    m_pPathField->clear();
    m_pPathField->setPlaceholderText(QString());
    m_pPathField->setToolTip(value);
    m_pPathField->setCursorPosition(0);
    // A null label hides the label panel; otherwise the panel shows that text. The open button is
    // touched just where the row has one.
    auto showPanels = [this](bool buttons, bool open, const char* label) {
        m_pButtonPanel->setVisible(buttons);
        if (m_pOpenButton)
            m_pOpenButton->setVisible(open);
        m_pLabelPanel->setVisible(label != nullptr);
        if (label)
            m_pSourceLabel->setText(label, scLabelColour);
    };
    switch (type) {
    case IGlobalData::eST_Default:
        // Placeholder text is drawn greyed, which sets the default apart from a folder the user
        // chose.
        m_pPathField->setPlaceholderText(value);
        showPanels(true, true, nullptr);
        break;
    case IGlobalData::eST_Stored:
        m_pPathField->setText(value);
        showPanels(true, true, nullptr);
        break;
    case IGlobalData::eST_NotSet:
        showPanels(false, false, "Not Set");
        break;
    case IGlobalData::eST_Environment:
        m_pPathField->setPlaceholderText(value);
        showPanels(false, true, "Via Environment Variable");
        break;
    case IGlobalData::eST_Failed:
        break;
    }
    // Setting a text leaves the cursor at its end; moving it back shows the start of a long path.
    m_pPathField->setCursorPosition(0);
}

void CPreferenceCtrl::ApplyChosenFolder(const std::string& folder)
{
    const std::string native = QDir::toNativeSeparators(Local(folder)).toLocal8Bit().toStdString();
    // Choosing the folder already in force changes nothing, so a default stays a default instead
    // of becoming a stored copy of the same path. A trailing separator or a link to the same
    // folder makes no difference.
    if (CanonicalFolder(native) == CanonicalFolder(m_strCurrentText))
        return;
    // The type and text are updated before the signal, so its receivers find the new value in
    // place.
    m_eCurrentType = IGlobalData::eST_Stored;
    m_strCurrentText = native;
    UpdateGUI(native, IGlobalData::eST_Stored);
    m_bDirty = true;
    // Withdraws an earlier request to remove the stored value, which would otherwise stand beside
    // the new folder.
    m_bRemove = false;
    emit signalRefreshPreference();
}

void CPreferenceCtrl::slotChooseButtonPressed()
{
    std::string folder;
    // When the selection returns false, the current folder and the flags stay as they are.
    if (CFileHelper::GetFolderSelection(this, m_rSettings, "Browse for folder",
                                        m_strCurrentText.c_str(), folder))
        ApplyChosenFolder(folder);
}

void CPreferenceCtrl::slotDefaultButtonPressed()
{
    DefaultPreference();
}

void CPreferenceCtrl::slotOpenButtonPressed()
{
    if (m_strCurrentText.empty())
        return;
    // fromLocalFile escapes characters such as "#" and "%", which have a meaning of their own in a
    // URL.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(Local(m_strCurrentText))))
        qCritical("Could not open the folder \"%s\"", m_strCurrentText.c_str());
}
