#pragma once

#include <QString>

#include <string>

class CMainUI;
class CSoakHost;

// What must hold after every action. Each check answers an empty text or what is wrong.
class CSoakChecks
{
public:
    CSoakChecks(CMainUI& controller, CSoakHost& host, const QString& folder);

    // The studio answers the host's ping through the link.
    std::string Ping();
    // Every light's place, size and turn are finite and in range, and every shown slider of the
    // Light Properties panel holds a value within its own range.
    std::string Ranges();
    // Undo then redo: the project saves to the same bytes as before the undo.
    std::string UndoThenRedo();
    // Saved to a file and opened again, the project saves to the same bytes.
    std::string SaveThenReopen();

    int UndoChecks() const { return m_nUndoChecks; }

    // The render view takes the project's camera once it has loaded the project's model: the
    // project saves what it shows only after that. False when it took too long.
    bool ModelLoaded();
    // The project as the studio saves it.
    bool Save(std::string& text);

private:

    CMainUI& m_rController;
    CSoakHost& m_rHost;
    QString m_strFolder;
    int m_nUndoChecks = 0;
};

// Where two texts first differ: the line of each.
std::string FirstDifference(const std::string& before, const std::string& after);
