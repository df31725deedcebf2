#pragma once

#include "kit/CZarimComboBox.h"
#include "kit/CZarimComboBox2.h"

#include <QDebug>
#include <QObject>
#include <QVariant>

// Value access for both kinds of combo box when their items carry enumeration values as integer
// data. The reading templates are usually given sender() in the owner's slot.

// The value behind the item a signal reported; for the kit-drawn box its current item, which
// it made current before signalling.
template <typename T>
bool ZARIMGetComboBoxDataFromSlot(QObject* sender, int index, T& value)
{
    QVariant data;
    if (auto* standard = qobject_cast<CZarimComboBox2*>(sender)) {
        data = standard->itemData(index, Qt::UserRole);
    } else if (auto* drawn = qobject_cast<CZarimComboBox*>(sender)) {
        data = drawn->m_varCurrentData;
    } else {
        qDebug() << "Sender is not a combo box in ZARIMGetComboBoxDataFromSlot. Index param ["
                 << index << "]";
        return false;
    }
    bool ok = false;
    const int number = data.toInt(&ok);
    if (!ok) {
        qDebug() << "Failed to get item data from combo box of index [" << index << "]";
        return false;
    }
    value = static_cast<T>(number);
    return true;
}

// Makes the first item that carries the value current; the box keeps its item when none does.
template <typename T>
bool ZARIMSetComboBoxIndexFromValue(QObject* box, T value)
{
    const int number = static_cast<int>(value);
    auto* standard = qobject_cast<CZarimComboBox2*>(box);
    auto* drawn = standard ? nullptr : qobject_cast<CZarimComboBox*>(box);
    if (!standard && !drawn) {
        qDebug() << "Sender is not a combo box in ZARIMGetComboBoxDataFromSlot. Type param ["
                 << number << "]";
        return false;
    }
    const int index = standard ? standard->findData(number, Qt::UserRole, Qt::MatchExactly)
                               : drawn->findData(number);
    if (index < 0) {
        qDebug() << "Failed to find type [" << number
                 << "] in senders' combo box in ZARIMGetComboBoxIndexFromValue";
        return false;
    }
    if (standard) {
        standard->setCurrentIndex(index);
        standard->update();
    } else {
        drawn->setCurrentIndex(index);
        drawn->update();
    }
    return true;
}

template <typename T>
bool ZARIMGetComboBoxCurrentData(QObject* box, T& value)
{
    if (auto* standard = qobject_cast<CZarimComboBox2*>(box))
        return ZARIMGetComboBoxDataFromSlot<T>(box, standard->currentIndex(), value);
    if (auto* drawn = qobject_cast<CZarimComboBox*>(box))
        return ZARIMGetComboBoxDataFromSlot<T>(box, drawn->m_nCurrentIndex, value);
    return false;
}
