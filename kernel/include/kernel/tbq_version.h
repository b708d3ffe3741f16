#pragma once

namespace kernel {

// The kernel library's version banner: registered as a log-initialised
// callback when the library is loaded, so the banner is logged once logging
// is configured.
class kernel_version {
 public:
  kernel_version();
  ~kernel_version();
  void handler() const;
};

extern kernel_version g_kernel_version;

// Empty; a program calls it to tie itself to the kernel library.
void initModule();

}  // namespace kernel
