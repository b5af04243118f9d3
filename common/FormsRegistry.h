// FormsRegistry.h - the auto-created windows and data module of a program: each made in the
// order the program names them and set into its global, all freed in the reverse order, each
// global back to nullptr once its object is gone.
#pragma once

#include <functional>
#include <vector>

namespace hal {

class TFormsRegistry {
public:
    template <class T> void Create(T *&global)
    {
        global = new T;
        Destroyers.push_back([&global] {
            delete global;
            global = nullptr;
        });
    }
    void DestroyAll()
    {
        while (!Destroyers.empty()) {
            Destroyers.back()();
            Destroyers.pop_back();
        }
    }

private:
    std::vector<std::function<void()>> Destroyers;
};

} // namespace hal
