/*
 * Builds a panel that shows a list box, a drag button, combo boxes and dialog buttons as captioned
 * rows of one grid. Kit3Panel creates the result label first, hands it to the dialog row, and
 * stacks the widgets that the row builders return. The list and its static owner refer to each
 * other, so the owner gets its pointer once the list exists. The dialog buttons write their
 * outcome into the shared label, which has to live as long as they do.
 */
#include "Kit3Gallery.h"

#include "kit/CDragButton.h"
#include "kit/CDummySettings.h"
#include "kit/CDynamicListBox.h"
#include "kit/CFileHelper.h"
#include "kit/CTextEntryDlg.h"
#include "kit/CZarimComboBox.h"
#include "kit/CZarimComboBox2.h"
#include "kit/CZarimGridLayout.h"
#include "kit/CZarimGridLayoutPadding.h"
#include "kit/CZarimGridLayoutSpacer.h"
#include "kit/IDynamicListHandler.h"
#include "kit/INodeHighlight.h"
#include "kit/ZarimComboBoxTemplates.h"
#include "kit/ZarimText.h"
#include "kit/eFileFormatOptions.h"
#include "scene/project/eRenderViewStyle.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include <functional>
#include <string>

namespace {

QLabel* GalleryText(const QString& text, int width)
{
    auto* label = new QLabel(text);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(200, 200, 200));
    label->setPalette(palette);
    if (width > 0)
        label->setFixedWidth(width);
    return label;
}

// A list row that shows a name beside the base row's hover frame and selection.
class GalleryRow final : public CDynamicListBoxItem
{
public:
    explicit GalleryRow(const char* name)
        : CDynamicListBoxItem(nullptr, 1, 2)
        , m_strName(name)
    {
    }

    // The base draws first so that the name lands on top of whatever it paints; the selected
    // variant keeps the same order.
    void RenderItem(QPainter& painter, const QRect& rect) const override
    {
        CDynamicListBoxItem::RenderItem(painter, rect);
        DrawName(painter, rect);
    }
    void RenderItemSelected(QPainter& painter, const QRect& rect) const override
    {
        CDynamicListBoxItem::RenderItemSelected(painter, rect);
        DrawName(painter, rect);
    }
    std::string GetTooltip(QPoint&) override { return "Light " + m_strName; }

private:
    void DrawName(QPainter& painter, const QRect& rect) const
    {
        // The pen is set on each call because the base was just handed the same painter. Only the
        // left edge moves in, so the text area is 8 pixels narrower than the row.
        painter.setPen(QColor(210, 210, 210));
        painter.drawText(rect.adjusted(8, 0, 0, 0), Qt::AlignVCenter,
                         QString::fromStdString(m_strName));
    }

    std::string m_strName;
};

// Moves rows as the light list's owner does: the list asks, the owner moves the row.
class GalleryListOwner final : public INodeHighlight, public IDynamicListHandler
{
public:
    void StartHighlightNode(void*) override {}
    void StopHighlightNode(void*) override {}
    void HighlightSingleNode(void*) override {}
    void StopAllHighlighting() override {}
    // Directions other than up and down are ignored. The list pointer is not checked, so it must
    // be set before the first call.
    void MoveCurrentlySelectedItem(eDirection direction) override
    {
        if (direction == eDown)
            m_pList->MoveCurrentItemDown();
        else if (direction == eUp)
            m_pList->MoveCurrentItemUp();
    }

    // Not owned. GalleryList fills it in, because the list's constructor needs the owner before
    // there is a list to point at.
    CDynamicListBox* m_pList = nullptr;
};

CDynamicListBox* GalleryList(QWidget* parent)
{
    // Static, so the owner is still there when the list calls it after this function has returned.
    // There is one for the whole program and it follows the list made last, so build one list
    // only.
    static GalleryListOwner owner;
    // QRect counts both corners as inside the rectangle, so this is 220 by 177 pixels, the size
    // Kit3Panel gives the holder.
    auto* list = new CDynamicListBox(parent, QRect(QPoint(0, 0), QPoint(219, 176)), owner, owner);
    owner.m_pList = list;
    const char* names[] = {"Key", "Fill", "Rim", "Sky", "Softbox", "Sun", "Bounce",
                           "Strip", "Window", "Floor", "Kicker", "Spot"};
    for (int i = 11; i >= 0; --i)
        list->LoadItem(new GalleryRow(names[i]));
    list->ForceSelection(-1);
    list->SelectItemBelow();
    list->SelectItemBelow();
    return list;
}

QWidget* DragButtonRow()
{
    auto* row = new QWidget;
    auto* grid = new CZarimGridLayout(row);
    auto* button = new CDragButton("<  Drag  >", nullptr);
    button->Startup(5.0f, false);
    button->setFixedWidth(100);
    auto* value = GalleryText("Value 0", 90);
    // The count lives on the heap because both slots use it after this function returns; it is
    // freed with the button that sends the signals. Steps of 3 and then -1 show Value 3 and then
    // Value 2.
    auto* total = new int(0);
    QObject::connect(button, &QObject::destroyed, [total] { delete total; });
    QObject::connect(button, &CDragButton::signalStep, [value, total](int steps) {
        *total += steps;
        value->setText(QString("Value %1").arg(*total));
    });
    QObject::connect(button, &CDragButton::signalReset, [value, total] {
        *total = 0;
        value->setText("Value 0");
    });
    grid->addWidget(button, 0, 0);
    grid->addWidget(new CZarimGridLayoutPadding(nullptr, 8, 24), 0, 1);
    grid->addWidget(value, 0, 2);
    return row;
}

QWidget* ComboRow()
{
    auto* row = new QWidget;
    auto* grid = new CZarimGridLayout(row);
    auto* style = new CZarimComboBox("Render view style", 110);
    style->addItem("Scaled To Fit", RVS_SCALED_TO_FIT);
    style->addItem("Actual Size", RVS_ACTUAL_SIZE);
    ZARIMSetComboBoxIndexFromValue(style, RVS_ACTUAL_SIZE);
    auto* disabled = new CZarimComboBox("Disabled", 90);
    disabled->addItem("Disabled");
    disabled->setEnabled(false);
    auto* format = new CZarimComboBox2(nullptr, 120);
    format->addItem("16-bit half", QVariant(int(FFO_HALF)));
    format->addItem("32-bit floating", QVariant(int(FFO_FLOAT)));
    ZARIMSetComboBoxIndexFromValue(format, FFO_FLOAT);
    grid->addWidget(style, 0, 0);
    grid->addWidget(new CZarimGridLayoutPadding(nullptr, 8, 24), 0, 1);
    grid->addWidget(disabled, 0, 2);
    grid->addWidget(new CZarimGridLayoutPadding(nullptr, 8, 24), 0, 3);
    grid->addWidget(format, 0, 4);
    return row;
}

QWidget* DialogButtons(QLabel* result)
{
    auto* row = new QWidget;
    auto* grid = new CZarimGridLayout(row);
    auto show = [result](const std::string& text) {
        result->setText(QString::fromUtf8(text.c_str()));
    };
    int column = 0;
    // Each call uses two columns, so the four buttons sit in 0, 2, 4 and 6 with padding after
    // each. The references captured here are used only while the row is being built.
    auto add = [&](const char* text, std::function<void()> action) {
        auto* button = new QPushButton(text);
        QObject::connect(button, &QPushButton::clicked, action);
        grid->addWidget(button, 0, column++);
        grid->addWidget(new CZarimGridLayoutPadding(nullptr, 6, 24), 0, column++);
    };
    add("Text...", [show, row] {
        std::string title = "Rename Light", prompt = "Enter the new name", text = "Key light";
        // The returned text is shown without a check, while the three file actions below touch the
        // label only when their call returns true.
        show(CTextEntryDlg::getText(row, scDummySettings, title, prompt, text));
    });
    add("Open...", [show, row] {
        std::string path;
        if (CFileHelper::GetFilenameForOpening(row, scDummySettings, "Open Project",
                                               "Projects (*.Qmb)", nullptr, path))
            show(path);
    });
    add("Save...", [show, row] {
        std::string path;
        if (CFileHelper::GetFilenameForSaving(row, scDummySettings, "Save Render",
                                              "OpenEXR (*.exr)", "exr", nullptr, path))
            show(path);
    });
    add("Folder...", [show, row] {
        std::string folder;
        if (CFileHelper::GetFolderSelection(row, scDummySettings, "Output Folder", nullptr,
                                            folder))
            show(folder);
    });
    return row;
}

} // namespace

QWidget* Kit3Panel()
{
    auto* panel = new QWidget;
    auto* grid = new CZarimGridLayout(panel);
    auto* listHolder = new QWidget;
    // The list is a plain child and not in a layout, so the holder needs a fixed size for the grid
    // to give it room.
    listHolder->setFixedSize(220, 177);
    GalleryList(listHolder);
    auto* result = GalleryText("", 0);
    int row = 0;
    // Each call uses two grid rows, content and then padding, so five calls leave the spacer on
    // row 10.
    auto addRow = [&](const char* caption, QWidget* content) {
        grid->addWidget(GalleryText(caption, 110), row, 0, Qt::AlignTop);
        grid->addWidget(content, row, 1, Qt::AlignLeft);
        grid->addWidget(new CZarimGridLayoutPadding(nullptr, 1, 6), row + 1, 0);
        row += 2;
    };
    addRow("List box", listHolder);
    addRow("Drag button", DragButtonRow());
    addRow("Combo boxes", ComboRow());
    addRow("Dialogs", DialogButtons(result));
    addRow("", result);
    grid->addWidget(new CZarimGridLayoutSpacer(nullptr, 0, true), row, 0, 1, 2);
    return panel;
}
