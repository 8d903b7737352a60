// Settings or drawing state that a step changes for its own use and puts back
// when it ends, also when it fails on the way.
#pragma once

#include <tuple>

namespace pv {

template <class... T>
class TKeep {
public:
    explicit TKeep(T&... fields) : fields_(fields...), saved_(fields...) {}
    ~TKeep() { fields_ = saved_; }
    TKeep(const TKeep&) = delete;
    TKeep& operator=(const TKeep&) = delete;

private:
    std::tuple<T&...> fields_;
    std::tuple<T...> saved_;
};

}  // namespace pv
