#include "kit/CZarimMainWindow.h"

#include "core/Base64.h"
#include "kit/CDockRoom.h"
#include "kit/CZarimLayoutRecord.h"
#include "kit/ZarimLook.h"

#include <QCloseEvent>
#include <QTimer>

#include <memory>
#include <utility>

namespace {

const char* const g_szGeometryKey = "windowGeometry";
const char* const g_szStateKey = "windowState";
const int g_nStateVersion = 0;

// Decodes a base64 record; empty when the text is empty or decodes to nothing.
QByteArray DecodeRecord(const std::string& text)
{
    if (text.empty())
        return QByteArray();
    unsigned int length = 0;
    std::unique_ptr<unsigned char[]> bytes(base64_decode(text, length));
    if (!bytes || length == 0)
        return QByteArray();
    return QByteArray(reinterpret_cast<const char*>(bytes.get()), static_cast<int>(length));
}

std::string EncodeRecord(const QByteArray& bytes)
{
    return base64_encode(reinterpret_cast<const unsigned char*>(bytes.constData()),
                         static_cast<unsigned int>(bytes.size()));
}

} // namespace

// A frame from (1, 1) to (1280, 766), client area (9, 32) to (1272, 758), on screen 0, neither
// maximised nor full screen.
const char* const CZarimMainWindow::sm_szDefaultGeometry =
    "AdnQywABAAAAAAABAAAAAQAABQAAAAL+AAAACQAAACAAAAT4AAAC9gAAAAAAAA==";

// Left dock area 805 x 705 in two columns: "Light List", "Light Controls" and "Presets" (244
// wide), then "Render View" above "Canvas" (556 wide) under a hidden place for "Lights". Right
// dock area 417 wide: "Light Preview" above the tabs "Render Settings" and "Light Properties"
// (in front), with a hidden place for "SuperLight Properties" beside them. A hidden place for
// "Node Preview" at the bottom; no central widget. The toolbars "Create Toolbar", "Edit
// Toolbar", "Project Toolbar" and "Help Toolbar" shown, vertical, in one line on the left,
// starting at 0, 475, 601 and 660.
const char* const CZarimMainWindow::sm_szDefaultState =
    "AAAA/wAAAAD9AAAAAwAAAAAAAAMlAAACwfwBAAAAAvwAAAAmAAAA9AAAAD4A/////AIAAAAD+wAAABQATABpAGcAaAB0"
    "ACAATABpAHMAdAEAAAAaAAABMgAAACEA////+wAAABwATABpAGcAaAB0ACAAQwBvAG4AdAByAG8AbABzAQAAAVEAAABa"
    "AAAAIQD////7AAAADgBQAHIAZQBzAGUAdABzAQAAAbAAAAErAAAAIQD////8AAABHwAAAiwAAAA+AP////wCAAAAA/sA"
    "AAAMAEwAaQBnAGgAdABzAAAAABoAAAAsAAAAIQD////7AAAAFgBSAGUAbgBkAGUAcgAgAFYAaQBlAHcBAAAAGgAAAaMA"
    "AAAhAP////sAAAAMAEMAYQBuAHYAYQBzAQAAAcIAAAEZAAAAIQD///8AAAABAAABoQAAAsH8AQAAAAL8AAADUAAAAaEA"
    "AAB7AP////wCAAAAAvsAAAAaAEwAaQBnAGgAdAAgAFAAcgBlAHYAaQBlAHcBAAAAGgAAAMQAAAAhAP////wAAADjAAAB"
    "+AAAAEIBAAAg+gAAAAECAAAAAvsAAAAeAFIAZQBuAGQAZQByACAAUwBlAHQAdABpAG4AZwBzAQAAAAD/////AAAAIQD/"
    "///7AAAAIABMAGkAZwBoAHQAIABQAHIAbwBwAGUAcgB0AGkAZQBzAQAAAAD/////AAAAIQD////7AAAAKgBTAHUAcABl"
    "AHIATABpAGcAaAB0ACAAUAByAG8AcABlAHIAdABpAGUAcwAAAAQUAAAA3QAAAD4A////AAAAAwAABMsAAAIu/AEAAAAB"
    "+wAAABgATgBvAGQAZQAgAFAAcgBlAHYAaQBlAHcAAAAAJgAABMsAAAA+AP///wAAAAAAAALBAAAABAAAAAQAAAAIAAAA"
    "CPwAAAABAAAAAAAAAAQAAAAcAEMAcgBlAGEAdABlACAAVABvAG8AbABiAGEAcgMAAAAA/////wAAAAAAAAAAAAAAGABF"
    "AGQAaQB0ACAAVABvAG8AbABiAGEAcgMAAAHb/////wAAAAAAAAAAAAAAHgBQAHIAbwBqAGUAYwB0ACAAVABvAG8AbABi"
    "AGEAcgMAAAJZ/////wAAAAAAAAAAAAAAGABIAGUAbABwACAAVABvAG8AbABiAGEAcgMAAAKU/////wAAAAAAAAAA";

CZarimMainWindow::CZarimMainWindow(QWidget* parent, std::string windowName,
                                   IZarimSettings& settings)
    : QMainWindow(parent, Qt::WindowFlags())
    , CZarimGui(settings, std::move(windowName))
{
    QPoint position(0, 0);
    if (ReadSettings(position))
        move(position);

    QPalette windowPalette = palette();
    windowPalette.setBrush(QPalette::All, QPalette::Window,
                           QBrush(ZarimLook::WindowBackground(), Qt::SolidPattern));
    setPalette(windowPalette);
    setAutoFillBackground(true);
    setObjectName("MainApplicationWindow");
}

CZarimMainWindow::~CZarimMainWindow()
{
    WriteSettings(pos());
}

void CZarimMainWindow::GetGeometryAndState(std::string& geometry, std::string& state)
{
    geometry = EncodeRecord(saveGeometry());
    state = EncodeRecord(saveState(g_nStateVersion));
}

void CZarimMainWindow::SaveGeometryAndState()
{
    std::string geometry;
    std::string state;
    GetGeometryAndState(geometry, state);
    m_pSettings->SetSetting(g_szGeometryKey, geometry);
    m_pSettings->SetSetting(g_szStateKey, state);
}

bool CZarimMainWindow::RestoreGeometry(const std::string& geometry)
{
    const QByteArray record = DecodeRecord(geometry);
    return !record.isEmpty() && restoreGeometry(record);
}

bool CZarimMainWindow::RestoreState(const std::string& state)
{
    const QByteArray record = DecodeRecord(state);
    if (!CZarimLayoutRecord::IsWellFormed(record, g_nStateVersion) ||
        !restoreState(record, g_nStateVersion))
        return false;
    // The docks get their sizes once the window lays the layout out: now when it is shown,
    // else when it is.
    m_bLayoutRestored = true;
    if (isVisible())
        QTimer::singleShot(0, this, &CZarimMainWindow::GiveDocksUsableSizes);
    return true;
}

void CZarimMainWindow::GiveDocksUsableSizes()
{
    if (!m_bLayoutRestored || !isVisible())
        return;
    m_bLayoutRestored = false;
    CDockRoom::MakeUsable(*this);
}

void CZarimMainWindow::RestoreDefaultGeometryAndState()
{
    RestoreGeometry(sm_szDefaultGeometry);
    RestoreState(sm_szDefaultState);
}

void CZarimMainWindow::RestoreSavedGeometryAndState()
{
    std::string geometry;
    if (!m_pSettings->GetSetting(g_szGeometryKey, geometry))
        geometry = sm_szDefaultGeometry;
    if (!RestoreGeometry(geometry) && !geometry.empty())
        RestoreGeometry(sm_szDefaultGeometry);

    std::string state;
    if (!m_pSettings->GetSetting(g_szStateKey, state))
        state = sm_szDefaultState;
    if (!RestoreState(state) && !state.empty())
        RestoreState(sm_szDefaultState);
}

void CZarimMainWindow::closeEvent(QCloseEvent* event)
{
    WriteSettings(pos());
    event->ignore();
    emit itemCloseEventRaised();
}

void CZarimMainWindow::hideEvent(QHideEvent*)
{
    emit itemHideEventRaised();
}

void CZarimMainWindow::showEvent(QShowEvent*)
{
    if (m_bLayoutRestored)
        QTimer::singleShot(0, this, &CZarimMainWindow::GiveDocksUsableSizes);
    emit itemShowEventRaised();
}

void CZarimMainWindow::resizeEvent(QResizeEvent* event)
{
    emit itemResizeEventRaised(event);
}
