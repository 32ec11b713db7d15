// Quarnel's main function; everything it does lives in the tool library.
#include "ToolEntry.h"

int main(int ArgumentCount, char** Arguments) {
  return RunToolEntry(ArgumentCount, Arguments);
}
