#pragma once
// The memory a run frees stays in the process for the next run: the office bills, writes the payment files
// and imports the statements one after another, and pages taken from the system afresh cost a page fault
// each (dearly on a virtualised machine). Large blocks still go back to the system.
namespace jidelna {

// Called once at start-up, before the first run.
void KeepFreedMemoryForNextRun();

}  // namespace jidelna
