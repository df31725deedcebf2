// Window layouts: the four user layouts kept in the settings store and the six built-in
// arrangements for common screen sizes.
#include "app/CMainUI.h"

#include "kit/CErrorDialog.h"
#include "kit/CTextEntryDlg.h"
#include "kit/CZarimMainWindow.h"
#include "kit/ZarimText.h"

#include <QAction>

namespace
{
// One built-in layout as a pair of texts. They belong together: the splitter sizes in the second
// were laid out for the window frame in the first, so replace both at once. The pointers refer to
// string literals, which nobody has to free.
struct CLayoutRecord
{
    // Goes unchanged to RestoreGeometry and sets the window frame.
    const char* geometry;
    // Goes unchanged to RestoreState and arranges the docks and toolbars inside that frame.
    const char* state;
};

// Built-in layouts 2 to 6 (layout 1 is the main window's own default). All share one
// arrangement: on the left two columns, "Light List", "Light Controls" and "Presets" beside
// "Render View" above "Canvas"; on the right "Light Preview" above the tabs "Render Settings"
// and "Light Properties" (in front); "Node Preview" hidden at the bottom; the four toolbars
// vertical in one line along the left edge. The frames (with an 8-pixel border and a 31-pixel
// title bar) and the splitter sizes (left area: first column with its three heights, second
// column with its two; right area with its two):
//   2: (1, 1) 1364 x 766; 871: 270 (278, 84, 333), 596 (419, 281); 435 (196, 504)
//   3: (0, 0) 1598 x 901; 1123: 344 (378, 84, 368), 774 (500, 335); 417 (191, 644)
//   4: (1, 0) 1919 x 1080; 1393: 380 (409, 84, 516), 1008 (608, 406); 468 (231, 783)
//   5: (1, 1) 1704 x 957; 1247: 322 (315, 89, 482), 920 (575, 316); 399 (205, 686)
//   6: (1, 0) 2133 x 1199; 1657: 391 (414, 84, 630), 1261 (731, 402); 418 (263, 870)
// The toolbars start at 0, 475, 601 and 660 in layout 2, at 0, 475, 637 and 721 in 3 to 6.
const CLayoutRecord kBuiltInLayouts[CMainUI::kDefaultLayoutCount - 1] = {
    // 2
    {"AdnQywABAAAAAAABAAAAAQAABVQAAAL+AAAACQAAACAAAAVMAAAC9gAAAAAAAA==",
     "AAAA/wAAAAD9AAAAAwAAAAAAAANnAAACwfwBAAAAAvwAAAAmAAABDgAAAD4A/////AIAAAAD+wAAABQATABpAGcAaAB0"
     "ACAATABpAHMAdAEAAAAaAAABFgAAACEA////+wAAABwATABpAGcAaAB0ACAAQwBvAG4AdAByAG8AbABzAQAAATUAAABU"
     "AAAAIQD////7AAAADgBQAHIAZQBzAGUAdABzAQAAAY4AAAFNAAAAIQD////8AAABOQAAAlQAAAA+AP////wCAAAAA/sA"
     "AAAMAEwAaQBnAGgAdABzAAAAABoAAAAsAAAAIQD////7AAAAFgBSAGUAbgBkAGUAcgAgAFYAaQBlAHcBAAAAGgAAAaMA"
     "AAAhAP////sAAAAMAEMAYQBuAHYAYQBzAQAAAcIAAAEZAAAAIQD///8AAAABAAABswAAAsH8AQAAAAL8AAADkgAAAbMA"
     "AAB7AP////wCAAAAAvsAAAAaAEwAaQBnAGgAdAAgAFAAcgBlAHYAaQBlAHcBAAAAGgAAAMQAAAAhAP////wAAADjAAAB"
     "+AAAAEIBAAAg+gAAAAECAAAAAvsAAAAeAFIAZQBuAGQAZQByACAAUwBlAHQAdABpAG4AZwBzAQAAAAD/////AAAAIQD/"
     "///7AAAAIABMAGkAZwBoAHQAIABQAHIAbwBwAGUAcgB0AGkAZQBzAQAAAAD/////AAAAIQD////7AAAAKgBTAHUAcABl"
     "AHIATABpAGcAaAB0ACAAUAByAG8AcABlAHIAdABpAGUAcwAAAARWAAAA3QAAAD4A////AAAAAwAABSQAAAIu/AEAAAAB"
     "+wAAABgATgBvAGQAZQAgAFAAcgBlAHYAaQBlAHcAAAAAJgAABSQAAAA+AP///wAAAAAAAALBAAAABAAAAAQAAAAIAAAA"
     "CPwAAAABAAAAAAAAAAQAAAAcAEMAcgBlAGEAdABlACAAVABvAG8AbABiAGEAcgMAAAAA/////wAAAAAAAAAAAAAAGABF"
     "AGQAaQB0ACAAVABvAG8AbABiAGEAcgMAAAHb/////wAAAAAAAAAAAAAAHgBQAHIAbwBqAGUAYwB0ACAAVABvAG8AbABi"
     "AGEAcgMAAAJZ/////wAAAAAAAAAAAAAAGABIAGUAbABwACAAVABvAG8AbABiAGEAcgMAAAKU/////wAAAAAAAAAA"},
    // 3
    {"AdnQywABAAAAAAAAAAAAAAAABj0AAAOEAAAACAAAAB8AAAY1AAADfAAAAAAAAA==",
     "AAAA/wAAAAD9AAAAAwAAAAAAAARjAAADSPwBAAAAAvwAAAAmAAABWAAAAD4A/////AIAAAAD+wAAABQATABpAGcAaAB0"
     "ACAATABpAHMAdAEAAAAaAAABegAAACEA////+wAAABwATABpAGcAaAB0ACAAQwBvAG4AdAByAG8AbABzAQAAAZkAAABU"
     "AAAAIQD////7AAAADgBQAHIAZQBzAGUAdABzAQAAAfIAAAFwAAAAIQD////8AAABgwAAAwYAAAA+AP////wCAAAAA/sA"
     "AAAMAEwAaQBnAGgAdABzAAAAABoAAAAsAAAAIQD////7AAAAFgBSAGUAbgBkAGUAcgAgAFYAaQBlAHcBAAAAGgAAAfQA"
     "AAAhAP////sAAAAMAEMAYQBuAHYAYQBzAQAAAhMAAAFPAAAAIQD///8AAAABAAABoQAAA0j8AQAAAAL8AAAEjgAAAaEA"
     "AAB7AP////wCAAAAAvsAAAAaAEwAaQBnAGgAdAAgAFAAcgBlAHYAaQBlAHcBAAAAGgAAAL8AAAAhAP////wAAADeAAAC"
     "hAAAAEIBAAAg+gAAAAECAAAAAvsAAAAeAFIAZQBuAGQAZQByACAAUwBlAHQAdABpAG4AZwBzAQAAAAD/////AAAAIQD/"
     "///7AAAAIABMAGkAZwBoAHQAIABQAHIAbwBwAGUAcgB0AGkAZQBzAQAAAAD/////AAAAIQD////7AAAAKgBTAHUAcABl"
     "AHIATABpAGcAaAB0ACAAUAByAG8AcABlAHIAdABpAGUAcwAAAAVNAAAA3QAAAD4A////AAAAAwAABg4AAAIu/AEAAAAB"
     "+wAAABgATgBvAGQAZQAgAFAAcgBlAHYAaQBlAHcAAAAAJgAABg4AAAA+AP///wAAAAAAAANIAAAABAAAAAQAAAAIAAAA"
     "CPwAAAABAAAAAAAAAAQAAAAcAEMAcgBlAGEAdABlACAAVABvAG8AbABiAGEAcgMAAAAA/////wAAAAAAAAAAAAAAGABF"
     "AGQAaQB0ACAAVABvAG8AbABiAGEAcgMAAAHb/////wAAAAAAAAAAAAAAHgBQAHIAbwBqAGUAYwB0ACAAVABvAG8AbABi"
     "AGEAcgMAAAJ9/////wAAAAAAAAAAAAAAGABIAGUAbABwACAAVABvAG8AbABiAGEAcgMAAALR/////wAAAAAAAAAA"},
    // 4
    {"AdnQywABAAAAAAABAAAAAAAAB38AAAQ3AAAACQAAAB8AAAd3AAAELwAAAAAAAA==",
     "AAAA/wAAAAD9AAAAAwAAAAAAAAVxAAAD+/wBAAAAAvwAAAAmAAABfAAAAD4A/////AIAAAAD+wAAABQATABpAGcAaAB0"
     "ACAATABpAHMAdAEAAAAaAAABmQAAACEA////+wAAABwATABpAGcAaAB0ACAAQwBvAG4AdAByAG8AbABzAQAAAbgAAABU"
     "AAAAIQD////7AAAADgBQAHIAZQBzAGUAdABzAQAAAhEAAAIEAAAAIQD////8AAABpwAAA/AAAAA+AP////wCAAAAA/sA"
     "AAAMAEwAaQBnAGgAdABzAAAAABoAAAAsAAAAIQD////7AAAAFgBSAGUAbgBkAGUAcgAgAFYAaQBlAHcBAAAAGgAAAmAA"
     "AAAhAP////sAAAAMAEMAYQBuAHYAYQBzAQAAAn8AAAGWAAAAIQD///8AAAABAAAB1AAAA/v8AQAAAAL8AAAFnAAAAdQA"
     "AAB7AP////wCAAAAAvsAAAAaAEwAaQBnAGgAdAAgAFAAcgBlAHYAaQBlAHcBAAAAGgAAAOcAAAAhAP////wAAAEGAAAD"
     "DwAAAEIBAAAg+gAAAAECAAAAAvsAAAAeAFIAZQBuAGQAZQByACAAUwBlAHQAdABpAG4AZwBzAQAAAAD/////AAAAIQD/"
     "///7AAAAIABMAGkAZwBoAHQAIABQAHIAbwBwAGUAcgB0AGkAZQBzAQAAAAD/////AAAAIQD////7AAAAKgBTAHUAcABl"
     "AHIATABpAGcAaAB0ACAAUAByAG8AcABlAHIAdABpAGUAcwAAAAaDAAAA3QAAAD4A////AAAAAwAAB08AAAIu/AEAAAAB"
     "+wAAABgATgBvAGQAZQAgAFAAcgBlAHYAaQBlAHcAAAAAJgAAB08AAAA+AP///wAAAAAAAAP7AAAABAAAAAQAAAAIAAAA"
     "CPwAAAABAAAAAAAAAAQAAAAcAEMAcgBlAGEAdABlACAAVABvAG8AbABiAGEAcgMAAAAA/////wAAAAAAAAAAAAAAGABF"
     "AGQAaQB0ACAAVABvAG8AbABiAGEAcgMAAAHb/////wAAAAAAAAAAAAAAHgBQAHIAbwBqAGUAYwB0ACAAVABvAG8AbABi"
     "AGEAcgMAAAJ9/////wAAAAAAAAAAAAAAGABIAGUAbABwACAAVABvAG8AbABiAGEAcgMAAALR/////wAAAAAAAAAA"},
    // 5
    {"AdnQywABAAAAAAABAAAAAQAABqgAAAO9AAAACQAAACAAAAagAAADtQAAAAAAAA==",
     "AAAA/wAAAAD9AAAAAwAAAAAAAATfAAADgPwBAAAAAvwAAAAmAAABQgAAAD4A/////AIAAAAD+wAAABQATABpAGcAaAB0"
     "ACAATABpAHMAdAEAAAAaAAABOwAAACEA////+wAAABwATABpAGcAaAB0ACAAQwBvAG4AdAByAG8AbABzAQAAAVoAAABZ"
     "AAAAIQD////7AAAADgBQAHIAZQBzAGUAdABzAQAAAbgAAAHiAAAAIQD////8AAABbQAAA5gAAAA+AP////wCAAAAA/sA"
     "AAAMAEwAaQBnAGgAdABzAAAAABoAAAAsAAAAIQD////7AAAAFgBSAGUAbgBkAGUAcgAgAFYAaQBlAHcBAAAAGgAAAj8A"
     "AAAhAP////sAAAAMAEMAYQBuAHYAYQBzAQAAAl4AAAE8AAAAIQD///8AAAABAAABjwAAA4D8AQAAAAL8AAAFCgAAAY8A"
     "AAB7AP////wCAAAAAvsAAAAaAEwAaQBnAGgAdAAgAFAAcgBlAHYAaQBlAHcBAAAAGgAAAM0AAAAhAP////wAAADsAAAC"
     "rgAAAEIBAAAg+gAAAAECAAAAAvsAAAAeAFIAZQBuAGQAZQByACAAUwBlAHQAdABpAG4AZwBzAQAAAAD/////AAAAIQD/"
     "///7AAAAIABMAGkAZwBoAHQAIABQAHIAbwBwAGUAcgB0AGkAZQBzAQAAAAD/////AAAAIQD////7AAAAKgBTAHUAcABl"
     "AHIATABpAGcAaAB0ACAAUAByAG8AcABlAHIAdABpAGUAcwAAAAXXAAAA3QAAAD4A////AAAAAwAABngAAAIu/AEAAAAB"
     "+wAAABgATgBvAGQAZQAgAFAAcgBlAHYAaQBlAHcAAAAAJgAABngAAAA+AP///wAAAAAAAAOAAAAABAAAAAQAAAAIAAAA"
     "CPwAAAABAAAAAAAAAAQAAAAcAEMAcgBlAGEAdABlACAAVABvAG8AbABiAGEAcgMAAAAA/////wAAAAAAAAAAAAAAGABF"
     "AGQAaQB0ACAAVABvAG8AbABiAGEAcgMAAAHb/////wAAAAAAAAAAAAAAHgBQAHIAbwBqAGUAYwB0ACAAVABvAG8AbABi"
     "AGEAcgMAAAJ9/////wAAAAAAAAAAAAAAGABIAGUAbABwACAAVABvAG8AbABiAGEAcgMAAALR/////wAAAAAAAAAA"},
    // 6
    {"AdnQywABAAAAAAABAAAAAAAACFUAAASuAAAACQAAAB8AAAhNAAAEpgAAAAAAAA==",
     "AAAA/wAAAAD9AAAAAwAAAAAAAAZ5AAAEcvwBAAAAAvwAAAAmAAABhwAAAD4A/////AIAAAAD+wAAABQATABpAGcAaAB0"
     "ACAATABpAHMAdAEAAAAaAAABngAAACEA////+wAAABwATABpAGcAaAB0ACAAQwBvAG4AdAByAG8AbABzAQAAAb0AAABU"
     "AAAAIQD////7AAAADgBQAHIAZQBzAGUAdABzAQAAAhYAAAJ2AAAAIQD////8AAABsgAABO0AAAA+AP////wCAAAAA/sA"
     "AAAMAEwAaQBnAGgAdABzAAAAABoAAAAsAAAAIQD////7AAAAFgBSAGUAbgBkAGUAcgAgAFYAaQBlAHcBAAAAGgAAAtsA"
     "AAAhAP////sAAAAMAEMAYQBuAHYAYQBzAQAAAvoAAAGSAAAAIQD///8AAAABAAABogAABHL8AQAAAAL8AAAGpAAAAaIA"
     "AAB7AP////wCAAAAAvsAAAAaAEwAaQBnAGgAdAAgAFAAcgBlAHYAaQBlAHcBAAAAGgAAAQcAAAAhAP////wAAAEmAAAD"
     "ZgAAAEIBAAAg+gAAAAECAAAAAvsAAAAeAFIAZQBuAGQAZQByACAAUwBlAHQAdABpAG4AZwBzAQAAAAD/////AAAAIQD/"
     "///7AAAAIABMAGkAZwBoAHQAIABQAHIAbwBwAGUAcgB0AGkAZQBzAQAAAAD/////AAAAIQD////7AAAAKgBTAHUAcABl"
     "AHIATABpAGcAaAB0ACAAUAByAG8AcABlAHIAdABpAGUAcwAAAAerAAAA3QAAAD4A////AAAAAwAACCUAAAIu/AEAAAAB"
     "+wAAABgATgBvAGQAZQAgAFAAcgBlAHYAaQBlAHcAAAAAJgAACCUAAAA+AP///wAAAAAAAARyAAAABAAAAAQAAAAIAAAA"
     "CPwAAAABAAAAAAAAAAQAAAAcAEMAcgBlAGEAdABlACAAVABvAG8AbABiAGEAcgMAAAAA/////wAAAAAAAAAAAAAAGABF"
     "AGQAaQB0ACAAVABvAG8AbABiAGEAcgMAAAHb/////wAAAAAAAAAAAAAAHgBQAHIAbwBqAGUAYwB0ACAAVABvAG8AbABi"
     "AGEAcgMAAAJ9/////wAAAAAAAAAAAAAAGABIAGUAbABwACAAVABvAG8AbABiAGEAcgMAAALR/////wAAAAAAAAAA"}};
} // namespace

// Layout numbers start at 1, as in the menu slots below, while the table starts with layout 2. The
// index is therefore the number minus 2: layout 2 reads row 0 and layout 6 reads row 4. Reordering
// the rows would change what the menu entries load.
void CMainUI::LoadDefaultPreset(int layout)
{
    // Both bounds protect the table access: 0 would give index -2, and 7 would give index 5, one
    // past the last row. Such numbers are ignored without a message.
    if (!m_pZarimMainWindow || layout < 1 || layout > kDefaultLayoutCount)
        return;
    if (layout == 1)
    {
        // Layout 1 has no row in the table, so it has to leave before the index is worked out; 1 -
        // 2 would read in front of the array.
        m_pZarimMainWindow->RestoreDefaultGeometryAndState();
        return;
    }
    // The frame comes first so that the docks are then divided up in a window of the size they
    // were laid out for. In the other order, the resize would shift the splitters again.
    m_pZarimMainWindow->RestoreGeometry(kBuiltInLayouts[layout - 2].geometry);
    m_pZarimMainWindow->RestoreState(kBuiltInLayouts[layout - 2].state);
}

// Applies a user layout only when the slot really holds one. A slot still at its default, a failed
// query or a missing window leaves everything as it is and returns false. True means that the
// stored texts were handed to the window.
bool CMainUI::LoadUserPreset(eSettingName preset)
{
    std::string name;
    std::string geometry;
    std::string state;
    if (!m_pZarimMainWindow || QueryUserPreset(preset, name, geometry, state) != eST_Stored)
        return false;
    m_pZarimMainWindow->RestoreGeometry(geometry);
    m_pZarimMainWindow->RestoreState(state);
    return true;
}

// Asks for a name, then captures the current layout and passes both to the overload with four
// arguments, which stores them. It returns false when there is no window, the slot can't be
// queried, the name is empty or too long, or that overload reports failure.
bool CMainUI::SaveUserPreset(eSettingName preset)
{
    std::string name;
    std::string geometry;
    std::string state;
    // The name read here fills the text field, so saving again under the old name takes a single
    // confirmation. The geometry and state read with it are replaced further down.
    const int stored = QueryUserPreset(preset, name, geometry, state);
    // Unlike loading, saving accepts a slot still at its default, since this is how a slot gets
    // its first layout. Only a failed query stops it.
    if (!m_pZarimMainWindow || stored == eST_Failed)
        return false;
    std::string title = stored == eST_Stored ? "Override User Preset" : "Save User Preset";
    std::string prompt = "Enter preset name:";
    const std::string entered =
        CTextEntryDlg::getText(m_pZarimMainWindow, *this, title, prompt, name);
    // An empty name ends the command quietly, and the slot keeps what it had.
    if (entered.empty())
        return false;
    // A name of exactly kLongestPresetName passes; one more is refused. The check comes before
    // anything is captured or stored, so a refused name leaves the slot untouched, and the user
    // has to start the command again.
    if (entered.size() > kLongestPresetName)
    {
        CErrorDialog::ShowError(m_pZarimMainWindow,
                                "Preset names must be limited to " +
                                    std::to_string(kLongestPresetName) + " characters.\n" +
                                    "Name entered \n[" + ZarimEscaped(entered) + "]\nhas length [" +
                                    std::to_string(entered.size()) + "]\n",
                                CErrorDialog::EDF_CENTRE);
        return false;
    }
    // Captured only after the dialog has closed with a usable name, so the layout saved is the one
    // in place at this moment. This overwrites the texts that the query put into the same
    // variables.
    m_pZarimMainWindow->GetGeometryAndState(geometry, state);
    return SaveUserPreset(preset, entered, geometry, state);
}

// Rereads the four slots whenever the menu is about to open. Names saved since the last time
// therefore appear without the saving code having to touch the actions.
void CMainUI::slotMenuWindowPresetsAboutToShow()
{
    for (int i = 0; i < 4; ++i)
    {
        std::string name;
        std::string geometry;
        std::string state;
        // The slot is found by adding to the first enumerator, so the four must stay consecutive:
        // i = 2 has to give eSN_UserPreset3, the one that the third load and save slots use.
        const int stored =
            QueryUserPreset(static_cast<eSettingName>(eSN_UserPreset1 + i), name, geometry, state);
        const QString text = QString::fromStdString(name);
        // Save and load entries are checked separately, so either may be missing without stopping
        // the update of the other.
        if (QAction* save = m_pActionSaveUserPreset[i])
        {
            save->setText(text);
            // For a slot named "Stage" the tip reads "Save your layout to Stage" while the slot is
            // at its default, and "Overwrite your Stage layout" otherwise, as a warning that
            // something will be replaced.
            save->setToolTip(stored == eST_Default ? "Save your layout to " + text
                                                   : "Overwrite your " + text + " layout");
        }
        if (QAction* load = m_pActionLoadUserPreset[i])
        {
            load->setText(text);
            load->setToolTip("Load your " + text + " layout");
            // A slot at its default has no layout to bring back, so its load entry is greyed out.
            // Its save entry stays usable.
            load->setEnabled(stored != eST_Default);
        }
    }
}

// These slots take no parameter and so can't tell which entry called them; each one carries its
// own layout number. Number 1 restores the main window's own default and uses no table row.
void CMainUI::slotMenuPresetLoadDefaultPreset1()
{
    LoadDefaultPreset(1);
}

// The first layout that comes from the table, at row 0.
void CMainUI::slotMenuPresetLoadDefaultPreset2()
{
    LoadDefaultPreset(2);
}

void CMainUI::slotMenuPresetLoadDefaultPreset3()
{
    LoadDefaultPreset(3);
}

void CMainUI::slotMenuPresetLoadDefaultPreset4()
{
    LoadDefaultPreset(4);
}

void CMainUI::slotMenuPresetLoadDefaultPreset5()
{
    LoadDefaultPreset(5);
}

// The last row of the table. A seventh layout would need a new row, a higher kDefaultLayoutCount
// and a slot of its own.
void CMainUI::slotMenuPresetLoadDefaultPreset6()
{
    LoadDefaultPreset(6);
}

// The result is dropped in all four load slots: when nothing is stored, the window simply stays as
// it is.
void CMainUI::slotMenuPresetLoadUserPreset1()
{
    LoadUserPreset(eSN_UserPreset1);
}

void CMainUI::slotMenuPresetLoadUserPreset2()
{
    LoadUserPreset(eSN_UserPreset2);
}

void CMainUI::slotMenuPresetLoadUserPreset3()
{
    LoadUserPreset(eSN_UserPreset3);
}

// Matches i = 3 in the menu update, the last slot refreshed there.
void CMainUI::slotMenuPresetLoadUserPreset4()
{
    LoadUserPreset(eSN_UserPreset4);
}

// With one argument this picks the overload that asks for a name. The result can be dropped
// because a name that is too long has already been reported to the user there.
void CMainUI::slotMenuPresetSaveUserPreset1()
{
    SaveUserPreset(eSN_UserPreset1);
}

void CMainUI::slotMenuPresetSaveUserPreset2()
{
    SaveUserPreset(eSN_UserPreset2);
}

void CMainUI::slotMenuPresetSaveUserPreset3()
{
    SaveUserPreset(eSN_UserPreset3);
}

// Uses the same enumerator as the fourth load slot, so a layout saved here is the one that slot
// brings back.
void CMainUI::slotMenuPresetSaveUserPreset4()
{
    SaveUserPreset(eSN_UserPreset4);
}
