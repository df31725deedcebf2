/*
 * Shows the colour configuration in a row with two faces that share one grid cell: a read-only
 * path with a label for its source, and a list to choose from. Startup builds both, loads the
 * preference and then shows the face that suits the loaded type. UpdateGUI fills the face for the
 * type it is given, and for a default or stored value also rebuilds the list. A pick in the list
 * marks the preference dirty and emits signalOCIOItemChange; GetPreference then reads the path
 * from the chosen entry.
 */
#include "dialogs/COCIOPreferenceCtrl.h"

#include "kit/CZarimComboBox.h"
#include "kit/CZarimGridLayout.h"
#include "kit/CZarimGridLayoutPadding.h"
#include "kit/CZarimGridLayoutSpacer.h"
#include "kit/CZarimLabel.h"
#include "scene/shading/IGlobalDataController.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

#include <utility>
#include <vector>

namespace {

const QColor scLabelColour(80, 80, 80);

// Paths arrive in the system's 8-bit encoding. GetPreference converts back with the same encoding,
// so the two must change together.
QString Local(const std::string& text)
{
    return QString::fromLocal8Bit(text.data(), static_cast<int>(text.size()));
}

} // namespace

// The widgets are made in Startup. Until then the null pointers make UpdateGUI do nothing and
// GetPreference return an empty string.
COCIOPreferenceCtrl::COCIOPreferenceCtrl(QWidget* parent, IZarimSettings& settings,
                                         IGlobalData& globalData,
                                         IGlobalData::eSettingName setting,
                                         IGlobalDataController& controller)
    : QWidget(parent)
    , IPreferenceCtrl(settings, globalData, setting, controller)
    , m_pField(nullptr)
    , m_pSourceLabel(nullptr)
    , m_pConfigList(nullptr)
    , m_pFieldPanel(nullptr)
{
}

bool COCIOPreferenceCtrl::Startup()
{
    m_pFieldPanel = new QWidget(this);
    m_pField = new QLineEdit(m_pFieldPanel);
    auto* labelPanel = new QWidget(m_pFieldPanel);
    m_pSourceLabel = new CZarimLabel(labelPanel);
    m_pConfigList = new CZarimComboBox("Select OCIO Config to use", 100);
    // Created without a parent, so this call is what ties its lifetime to the row.
    m_pConfigList->setParent(this);
    m_pField->setReadOnly(true);
    m_pField->setMinimumWidth(300);
    m_pSourceLabel->setText(QString(), scLabelColour);

    // 140 wide, or as wide as its label needs with the style sheet's frame.
    labelPanel->setMinimumWidth(140);
    labelPanel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* label = new CZarimGridLayout(labelPanel);
    label->addWidget(m_pSourceLabel, 0, 0);
    label->addWidget(new CZarimGridLayoutPadding(labelPanel, 5, 0), 0, 1);
    label->addWidget(new CZarimGridLayoutSpacer(labelPanel, 2, false), 0, 2);
    auto* field = new CZarimGridLayout(m_pFieldPanel);
    field->addWidget(m_pField, 0, 0);
    field->addWidget(new CZarimGridLayoutPadding(m_pFieldPanel, 5, 0), 0, 1);
    field->addWidget(labelPanel, 0, 2);
    field->addWidget(new CZarimGridLayoutPadding(m_pFieldPanel, 75, 0), 0, 3);

    auto* row = new CZarimGridLayout(this);
    // The panel and the list take the same cell; the visibility set at the end decides which one
    // is seen.
    row->addWidget(m_pFieldPanel, 0, 0);
    row->addWidget(m_pConfigList, 0, 0);
    row->addWidget(new CZarimGridLayoutSpacer(this, 3, false), 0, 3);

    // Needs the widgets above, and comes before the choice of face, which depends on the loaded
    // type.
    ReloadPreference();

    const bool fieldLayout =
        m_eLoadedType == IGlobalData::eST_Failed || m_eLoadedType == IGlobalData::eST_Environment;
    const bool listLayout =
        m_eLoadedType == IGlobalData::eST_Default || m_eLoadedType == IGlobalData::eST_Stored;
    m_pFieldPanel->setVisible(fieldLayout);
    m_pConfigList->setVisible(listLayout);
    return true;
}

std::string COCIOPreferenceCtrl::GetPreference() const
{
    if (!m_pConfigList || m_pConfigList->count() == 0 || m_pConfigList->m_nCurrentIndex < 0)
        return std::string();
    // The entry's data holds the path of the file; its text is just the name shown.
    return m_pConfigList->m_varCurrentData.toString().toLocal8Bit().toStdString();
}

void COCIOPreferenceCtrl::UpdateGUI(const std::string& text, IGlobalData::eSettingType type)
{
    if (!m_pField)
        return;
    switch (type) {
    case IGlobalData::eST_Environment:
        // Set as placeholder, not as text, which draws it greyed and leaves the field's own text
        // empty.
        m_pField->setPlaceholderText(Local(text));
        m_pField->setToolTip(Local(text));
        m_pField->setCursorPosition(0);
        m_pSourceLabel->setText("Via Environment Variable", scLabelColour);
        break;
    case IGlobalData::eST_Failed:
    case IGlobalData::eST_NotSet:
        m_pField->setPlaceholderText("Invalid Setting");
        m_pField->setToolTip("Invalid Setting");
        m_pSourceLabel->setText("Invalid Setting", scLabelColour);
        break;
    case IGlobalData::eST_Default:
    case IGlobalData::eST_Stored: {
        PopulateComboBox();
        // The name of the folder holding the file is what the list shows:
        // "/ocio/studio/config.ocio" is looked up as "studio".
        const QString folder = QFileInfo(QDir::fromNativeSeparators(Local(text))).dir().dirName();
        const int index = m_pConfigList->findText(folder);
        // On the first call this runs before the slot is connected, so selecting the configuration
        // in force does not mark the preference dirty. Later calls do not add a second connection.
        if (index >= 0)
            m_pConfigList->setCurrentIndex(index);
        // Watched whether or not the configuration in force is listed: a pick is always heard.
        connect(m_pConfigList, &CZarimComboBox::currentIndexChanged, this,
                &COCIOPreferenceCtrl::slotComboBoxIndexChanged, Qt::UniqueConnection);
        break;
    }
    }
}

void COCIOPreferenceCtrl::PopulateComboBox()
{
    m_pConfigList->CreateRootMenu();
    std::vector<std::pair<std::string, std::string>> configs;
    m_rController.GetAllDefaultOCIOConfigs(configs);
    // The first string is the text that UpdateGUI searches for, the second the path that
    // GetPreference returns.
    for (const auto& config : configs)
        m_pConfigList->addItem(config.first.c_str(), QVariant(Local(config.second)));
}

// The text is not needed, since GetPreference reads the path from the list itself.
void COCIOPreferenceCtrl::slotComboBoxIndexChanged(const QString&)
{
    // A pick after "Reset all to Default" is stored, not the reset.
    m_bDirty = true;
    m_bRemove = false;
    emit signalOCIOItemChange();
}
