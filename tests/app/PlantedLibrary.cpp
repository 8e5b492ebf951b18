// A library that lies beside the test program and nowhere else: the startup test plants it there,
// as someone might plant a DLL beside the clock in a Downloads folder.
extern "C" __declspec(dllexport) int PlantedLibraryMarker() { return 42; }
