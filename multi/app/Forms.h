// Forms.h - the controller's auto-created windows and data module, created by the entry routine
// in a fixed order (the control window first, so it becomes the application's main window) and
// freed in reverse order. Each unit declares its own global instance; they are defined here.
#pragma once

namespace halmulti {

void CreateForms();
void DestroyForms();

} // namespace halmulti
