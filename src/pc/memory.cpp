#include "pc/memory.h"

namespace rlx::pc {

Memory::Memory(StoreObserver* observer) : bytes_(kSize, 0), observer_(observer) {}

}  // namespace rlx::pc
