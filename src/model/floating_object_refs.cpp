#include "model/floating_object_refs.h"

#include "json/spec.h"

namespace model {

const json::EnumSpec<FloatingObjectType>& json_spec(json::Tag<FloatingObjectType>) {
  static const json::EnumSpec<FloatingObjectType> spec(
      "FloatingObjectType", {"shape", "connector", "picture", "textbox", "chart", "camera", "equation", "smartart",
                             "drawing", "oleObject", "formControl", "slicer"});
  return spec;
}

const json::RecordSpec<ObjectBounds>& json_spec(json::Tag<ObjectBounds>) {
  static const json::RecordSpec<ObjectBounds> spec("ObjectBounds", {
                                                                       json::field("x", &ObjectBounds::x),
                                                                       json::field("y", &ObjectBounds::y),
                                                                       json::field("width", &ObjectBounds::width),
                                                                       json::field("height", &ObjectBounds::height),
                                                                       json::field("rotation", &ObjectBounds::rotation),
                                                                   });
  return spec;
}

}  // namespace model
