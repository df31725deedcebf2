#pragma once

#include <algorithm>
#include <vector>

// The static lists of living objects that let a whole kind of control be disabled at once.
namespace ZarimInstanceList {

template <typename T>
void Remove(std::vector<T*>& list, T* item)
{
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end())
        list.erase(it);
}

template <typename T>
void EnableAll(const std::vector<T*>& list, bool enabled)
{
    for (T* item : list) {
        if (item)
            item->setEnabled(enabled);
    }
}

} // namespace ZarimInstanceList
