#pragma once

#include "kit/CZarimGui.h"

#include <QMainWindow>

#include <string>

// The main window: remembers its position, geometry and dock and toolbar layout, and tells its
// owner about close, hide, show and resize instead of acting on them.
class CZarimMainWindow : public QMainWindow, public CZarimGui
{
    Q_OBJECT

public:
    CZarimMainWindow(QWidget* parent, std::string windowName, IZarimSettings& settings);
    ~CZarimMainWindow() override;

    // The current geometry and layout as base64 text.
    void GetGeometryAndState(std::string& geometry, std::string& state);
    // Stores both under "windowGeometry" and "windowState".
    void SaveGeometryAndState();
    // Apply one base64 record; false when the text is empty or the record does not apply. Once
    // the window shows a restored layout, every visible dock gets at least a usable size: a
    // layout saved from a smaller window may hold a dock squeezed to its title bar.
    bool RestoreGeometry(const std::string& geometry);
    bool RestoreState(const std::string& state);
    void RestoreDefaultGeometryAndState();
    // Applies the stored records; a missing or unusable record gives the built-in default.
    void RestoreSavedGeometryAndState();

    static const char* const sm_szDefaultGeometry;
    static const char* const sm_szDefaultState;

signals:
    void itemCloseEventRaised();
    void itemHideEventRaised();
    void itemShowEventRaised();
    void itemResizeEventRaised(QResizeEvent* pEvent);

protected:
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void GiveDocksUsableSizes();

    bool m_bLayoutRestored = false;
};
