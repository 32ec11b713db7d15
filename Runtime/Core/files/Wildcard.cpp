// The wildcard match, by a table over name and wildcard positions so that many '*' cost no more
// than a few.
#include "files/Wildcard.h"

#include "containers/Array.h"
#include "strings/TextCompare.h"
#include "strings/WideString.h"

bool MatchesWildcard(const TCHAR* Name, const TCHAR* Wildcard) {
  Name = Name ? Name : u"";
  Wildcard = Wildcard ? Wildcard : u"";
  const int32 NameLength = TextLength(Name);
  const int32 WildLength = TextLength(Wildcard);

  // Matches[Index] tells whether Name[Index..] matches Wildcard[Wild..], for the current Wild,
  // filled from the ends backwards.
  TArray<uint8> Matches;
  Matches.SetNum(NameLength + 1);
  TArray<uint8> Next;
  Next.SetNum(NameLength + 1);
  Next[NameLength] = 1;
  for (int32 Wild = WildLength - 1; Wild >= 0; --Wild) {
    const TCHAR Pattern = Wildcard[Wild];
    for (int32 Index = NameLength; Index >= 0; --Index) {
      const bool bMore = Index < NameLength;
      bool bMatch = false;
      if (Pattern == u'*') {
        bMatch = Next[Index] || (bMore && Matches[Index + 1]);
      } else if (Pattern == u'?') {
        bMatch = Next[Index] || (bMore && Next[Index + 1]);
      } else {
        bMatch = bMore && ToLowerAscii(Name[Index]) == ToLowerAscii(Pattern) && Next[Index + 1];
      }
      Matches[Index] = bMatch ? 1 : 0;
    }
    Next = Matches;
  }
  return Next[0] != 0;
}
