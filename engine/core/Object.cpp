/*
 * Gives each object its token and id, and empties handles on destruction.
 */
#include "engine/core/Object.h"

namespace sd {

namespace {
std::uint64_t nextId = 1;
}

Object::Object() : token_(std::make_shared<ObjectToken>(ObjectToken{this})), id_(nextId++) {}

Object::~Object() { Invalidate(); }

}  // namespace sd
