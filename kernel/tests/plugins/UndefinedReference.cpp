// Calls a function that no library defines. Linked with the kernel's own
// link options, this library must not build: the link rule that keeps the
// kernel free of references into the algorithm library or the executable is
// then in force.
void apsLinkProbeDefinedNowhere();

void apsLinkProbeCaller() { apsLinkProbeDefinedNowhere(); }
