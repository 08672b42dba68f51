// Work spread over the cores: fn(k) for every k below n, in any order and on
// up to 16 threads; the calls must not depend on each other.
#pragma once

#include <cstddef>
#include <functional>

namespace hdx {

void parallel_for(std::size_t n, const std::function<void(std::size_t)>& fn);

}  // namespace hdx
