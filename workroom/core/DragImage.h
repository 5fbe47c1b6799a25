// The picture that follows the cursor while a window drags items out of its list or tree.
//
// User-interface thread only.
#pragma once

#include <memory>

#include "win/imagelist.h"

namespace atelion {

class DragImage {
 public:
  // Takes the control's picture of the dragged items and shows it at the cursor; with none, the drag goes on
  // without a picture.
  void Begin(CImageList* image);
  void Move(CPoint screen);
  void End();

 private:
  std::unique_ptr<CImageList> m_pImage;
};

}  // namespace atelion
