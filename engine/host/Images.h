#pragma once
// The engine library's image list, held by a data module of its own that
// lives from the library's load to its unload. No engine routine draws from it.
#include "Classes.h"

class TImageList;

class TImageListForm : public TComponent {
public:
  explicit TImageListForm(TComponent* owner);
  TImageList* Main_ImageList;  // owned as a component of the module
};

// The library's one instance, made when the library loads and freed when it
// unloads; nil after FreeImageListForm until CreateImageListForm.
TImageListForm* ImageListForm();
void CreateImageListForm();
void FreeImageListForm();
