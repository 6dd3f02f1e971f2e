// Small floating-object records that reports and queries carry: the kind of
// object and its bounds.
#pragma once
#include <cstdint>

#include "json/spec_fwd.h"

namespace model {

enum class FloatingObjectType : std::uint8_t {
  Shape,
  Connector,
  Picture,
  Textbox,
  Chart,
  Camera,
  Equation,
  Smartart,
  Drawing,
  OleObject,
  FormControl,
  Slicer,
};

// Position and size in points, rotation in degrees; all five always written.
struct ObjectBounds {
  double x = 0.0;
  double y = 0.0;
  double width = 0.0;
  double height = 0.0;
  double rotation = 0.0;
};

const json::EnumSpec<FloatingObjectType>& json_spec(json::Tag<FloatingObjectType>);
const json::RecordSpec<ObjectBounds>& json_spec(json::Tag<ObjectBounds>);

}  // namespace model
