/*
 * Builds four check boxes and keeps two paths apart: a user's click runs through a slot to a
 * signal without arguments, while the setters change a box with its signals blocked. Listeners
 * read the new state back through the getters. Until Startup has created the boxes, the getters
 * answer false and the setters do nothing.
 */
#include "panels/CPhotoNodeOptionStrip.h"

#include "kit/CZarimGridLayout.h"
#include "kit/CZarimNamedGuiItem.h"

#include <QCheckBox>
#include <QSpacerItem>


namespace {

// A text-less box in a row of its own caption's width.
void AddRow(CZarimGridLayout& grid, int line, int column, QCheckBox* box, const char* label)
{
    // The row object is a local, but its layout is handed to the grid and has to outlast it.
    const CZarimNamedGuiItem row(box, label, false, true, Qt::AlignVCenter);
    grid.addLayout(row.m_pLayout, line, column);
}

void SetQuietly(QCheckBox* box, bool checked)
{
    if (!box)
        return;
    // The earlier blocking state is put back rather than plain false, so a box that was already
    // blocked stays blocked.
    const bool blocked = box->blockSignals(true);
    box->setChecked(checked);
    box->blockSignals(blocked);
}

} // namespace

CPhotoNodeOptionStrip::CPhotoNodeOptionStrip(QWidget* parent, const QPoint& position)
    : QWidget(parent)
{
    move(position);
}

bool CPhotoNodeOptionStrip::Startup()
{
    // The first box marks that the boxes exist, so a repeated call does not create a second set.
    if (m_pHalf)
        return true;
    m_pHalf = new QCheckBox(this);
    m_pFlip = new QCheckBox(this);
    m_pUnpremultiply = new QCheckBox(this);
    m_pInvertAlpha = new QCheckBox(this);
    m_pHalf->setEnabled(true);

    // Qt emits clicked for a user's action but not for setChecked, so only real clicks reach these
    // slots.
    if (!connect(m_pHalf, &QCheckBox::clicked, this, &CPhotoNodeOptionStrip::slotHalfChanged) ||
        !connect(m_pFlip, &QCheckBox::clicked, this, &CPhotoNodeOptionStrip::slotFlipChanged) ||
        !connect(m_pUnpremultiply, &QCheckBox::clicked, this,
                 &CPhotoNodeOptionStrip::slotSetSrcNeedsUnpremultiplying) ||
        !connect(m_pInvertAlpha, &QCheckBox::clicked, this,
                 &CPhotoNodeOptionStrip::slotSetInvertAlpha))
        return false;

    // Two boxes a line, so that the strip fits the light properties' dock.
    auto* grid = new CZarimGridLayout(this);
    // Columns 0 and 2 hold the boxes, and column 1 is a fixed gap of 10 pixels between them.
    AddRow(*grid, 0, 0, m_pHalf, "Half");
    grid->addItem(new QSpacerItem(10, 1, QSizePolicy::Fixed, QSizePolicy::Minimum), 0, 1);
    AddRow(*grid, 0, 2, m_pFlip, "Flip");
    AddRow(*grid, 1, 0, m_pUnpremultiply, "Unpremultiply");
    AddRow(*grid, 1, 2, m_pInvertAlpha, "Invert Alpha");
    return true;
}

bool CPhotoNodeOptionStrip::IsHalfSelected() const
{
    return m_pHalf && m_pHalf->isChecked();
}

bool CPhotoNodeOptionStrip::IsFlipSelected() const
{
    return m_pFlip && m_pFlip->isChecked();
}

bool CPhotoNodeOptionStrip::SrcNeedsUnpremultiplying() const
{
    return m_pUnpremultiply && m_pUnpremultiply->isChecked();
}

bool CPhotoNodeOptionStrip::IsAlphaInverted() const
{
    return m_pInvertAlpha && m_pInvertAlpha->isChecked();
}

void CPhotoNodeOptionStrip::SetHalfSelected(bool selected)
{
    SetQuietly(m_pHalf, selected);
}

void CPhotoNodeOptionStrip::SetFlipSelected(bool selected)
{
    SetQuietly(m_pFlip, selected);
}

void CPhotoNodeOptionStrip::SetSrcNeedsUnpremultiplying(bool selected)
{
    SetQuietly(m_pUnpremultiply, selected);
}

void CPhotoNodeOptionStrip::SetSrcInvertAlpha(bool selected)
{
    SetQuietly(m_pInvertAlpha, selected);
}

void CPhotoNodeOptionStrip::SetActive(bool active)
{
    // A call before Startup is not remembered: boxes created later start enabled.
    for (QCheckBox* box : {m_pHalf, m_pFlip, m_pUnpremultiply, m_pInvertAlpha})
        if (box)
            box->setEnabled(active);
}

void CPhotoNodeOptionStrip::slotHalfChanged(bool)
{
    // The checked argument is dropped because the box already holds its new state when clicked is
    // emitted; a listener gets it from IsHalfSelected. The other three slots work alike.
    emit itemHalfSelected();
}

void CPhotoNodeOptionStrip::slotFlipChanged(bool)
{
    emit itemFlipSelected();
}

void CPhotoNodeOptionStrip::slotSetSrcNeedsUnpremultiplying(bool)
{
    emit itemSetSrcNeedsUnpremultiplying();
}

void CPhotoNodeOptionStrip::slotSetInvertAlpha(bool)
{
    emit itemSetInvertAlpha();
}
