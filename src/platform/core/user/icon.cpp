// Icons from the program's named icon resources.
#include <strings.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "platform/core/handles/handle_table.h"
#include "platform/core/icon.h"
#include "platform/resource.h"
#include "platform/user.h"

namespace platform {
namespace {

// Turns named picture tables into icon handles and gives the pictures back for a handle. LoadIcon
// looks the name up in its own map and, on a miss, has Decode collect every matching picture and
// puts the result in the handle table. IconPixels goes from the handle to that shared image, which
// later edits cannot reach because it is const.
struct IconRecord {
  std::shared_ptr<const IconImage> image;
};

// Every picture of the icon of that name, smallest first; null when there is none.
std::shared_ptr<const IconImage> Decode(const char* name) {
  auto img = std::make_shared<IconImage>();
  for (const IconResource* res = nkvl_icon_resources; res->name; ++res) {
    if (strcasecmp(res->name, name) != 0 || res->width <= 0 || res->height <= 0 || !res->argb) continue;
    // Widened before multiplying, so the pixel count is not computed in int.
    const std::size_t count = static_cast<std::size_t>(res->width) * static_cast<std::size_t>(res->height);
    img->pictures.push_back(
        IconPicture{res->width, res->height, std::vector<std::uint32_t>(res->argb, res->argb + count)});
  }
  if (img->pictures.empty()) return nullptr;
  // Ordered by area: 16x16 (256) comes before 32x32 (1024). Pictures of equal area keep their
  // table order.
  std::stable_sort(img->pictures.begin(), img->pictures.end(),
                   [](const IconPicture& a, const IconPicture& b) { return a.width * a.height < b.width * b.height; });
  return img;
}

}  // namespace

std::shared_ptr<const IconImage> IconPixels(HICON icon) {
  const IconRecord* rec = Handles().find<IconRecord>(HandleKind::Icon, HandleValue(icon));
  return rec ? rec->image : nullptr;
}

}  // namespace platform

HICON LoadIcon(HINSTANCE, LPCSTR name) {
  // Names, not the original's numeric resource ids: the program names its icon.
  if (!name || reinterpret_cast<std::uintptr_t>(name) <= 0xFFFF || !nkvl_icon_resources) return nullptr;
  struct CaseLess {
    bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
  };
  static std::map<std::string, HICON, CaseLess> loaded;
  // A name not seen yet gets a null entry here. If decoding fails it stays null, so the next call
  // searches again; a handle once made is given to every later caller, whatever the case of the
  // name.
  HICON& icon = loaded[name];
  if (!icon)
    if (auto image = platform::Decode(name))
      icon = platform::MakeHandle<HICON>(platform::Handles().add(
          platform::HandleKind::Icon, std::make_unique<platform::IconRecord>(platform::IconRecord{std::move(image)})));
  return icon;
}
