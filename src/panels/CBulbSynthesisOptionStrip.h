#pragma once

#include <QWidget>

#include <memory>

class CZarimNamedGuiItem;
class QCheckBox;

// The "Half" and "Outside" boxes of the bulb content. A click reports through the item signals;
// the owner reads the state back; setting a box raises nothing.
class CBulbSynthesisOptionStrip : public QWidget
{
    Q_OBJECT

public:
    CBulbSynthesisOptionStrip(QWidget* parent, const QPoint& position);
    ~CBulbSynthesisOptionStrip() override;

    CBulbSynthesisOptionStrip(const CBulbSynthesisOptionStrip&) = delete;
    CBulbSynthesisOptionStrip& operator=(const CBulbSynthesisOptionStrip&) = delete;

    // False when a box cannot be connected.
    bool Startup();

    // False before Startup.
    bool IsHalfSelected() const;
    bool IsOutsideSelected() const;
    void SetHalfSelected(bool selected);
    void SetOutsideSelected(bool selected);
    void SetActive(bool active);

    QCheckBox* GetHalfBox() const { return m_pHalfBox; }
    QCheckBox* GetOutsideBox() const { return m_pOutsideBox; }

signals:
    void itemHalfSelected();
    void itemOutsideSelected();

public slots:
    void slotHalfChanged(bool bChecked);
    void slotOutsideChanged(bool bChecked);

private:
    QCheckBox* m_pHalfBox = nullptr;
    QCheckBox* m_pOutsideBox = nullptr;
    std::unique_ptr<CZarimNamedGuiItem> m_pHalfRow;
    std::unique_ptr<CZarimNamedGuiItem> m_pOutsideRow;
};
