#pragma once

#include <Imath/ImathVec.h>

#include <QWidget>

class CFloatingPointEditBox;

// Three numeric fields side by side, X, Y and Z; any change by the user reports the whole vector.
class CVector3EntryCtrl : public QWidget
{
    Q_OBJECT

public:
    explicit CVector3EntryCtrl(QWidget* parent);

    // Starts the fields at the vector, or at 0 without one.
    bool Startup(const Imath::V3f* initial);
    // Sets the fields without a signal; false before Startup.
    bool Initialise(const Imath::V3f& vector);

    CFloatingPointEditBox* m_pEditX;
    CFloatingPointEditBox* m_pEditY;
    CFloatingPointEditBox* m_pEditZ;

signals:
    void itemVectorChanged(const Imath::V3f& rvecNewVector);

public slots:
    void slotEditBoxesModified();
};
