/* The floor a Quillhold decryptor can reach on this machine: one thread reads 1 MiB at a time and
 * decrypts it in place, another writes it, over a ring of 8 buffers. No checks beyond the tag.
 * Usage: floor_decrypt HEXKEY INPUT OUTPUT */
#include <fcntl.h>
#include <openssl/evp.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

enum { Slots = 8, SlotBytes = 1 << 20 };
static unsigned char Ring[Slots][SlotBytes];
/* Each count is stored before Produced advances under the mutex, so the writer reads it only after
   seeing that advance. */
static ssize_t Filled[Slots]; /* bytes in a slot; -1 marks the end */
/* Both counters only grow; a slot is the counter modulo Slots, and Produced - Consumed counts the
   filled slots, 0 to 8. */
static int Produced, Consumed;
static pthread_mutex_t Mutex = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t Changed = PTHREAD_COND_INITIALIZER;
static int Output;

static void* WriteSlots(void* Unused) {
  for (;;) {
    pthread_mutex_lock(&Mutex);
    while (Consumed == Produced)
      pthread_cond_wait(&Changed, &Mutex);
    pthread_mutex_unlock(&Mutex);
    const ssize_t Count = Filled[Consumed % Slots];
    /* The end mark stops the writer without advancing Consumed. */
    if (Count < 0)
      return Unused;
    if (write(Output, Ring[Consumed % Slots], (size_t)Count) != Count)
      exit(1);
    pthread_mutex_lock(&Mutex);
    /* Advancing Consumed frees a slot for the main thread, which may be waiting on a full ring. */
    ++Consumed;
    pthread_cond_signal(&Changed);
    pthread_mutex_unlock(&Mutex);
  }
}

int main(int Argc, char** Argv) {
  unsigned char Key[32], Header[42];
  if (Argc != 4)
    return 2;
  for (int Index = 0; Index < 32; ++Index)
    sscanf(Argv[1] + 2 * Index, "%2hhx", &Key[Index]);
  const int Input = open(Argv[2], O_RDONLY);
  Output = open(Argv[3], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (Input < 0 || Output < 0 || read(Input, Header, 42) != 42)
    return 1;
  long long Left = 0;
  /* Bytes 34 to 41 are read little-endian, with Header[41] most significant; Left is the count of
     bytes still to decrypt. */
  for (int Index = 7; Index >= 0; --Index)
    Left = Left << 8 | Header[34 + Index];
  EVP_CIPHER_CTX* Cipher = EVP_CIPHER_CTX_new();
  EVP_DecryptInit_ex(Cipher, EVP_aes_256_gcm(), NULL, Key, Header + 6);
  /* The 16-byte expected tag at offset 18 is set before any decryption, so the final call can
     check it. */
  EVP_CIPHER_CTX_ctrl(Cipher, EVP_CTRL_GCM_SET_TAG, 16, Header + 18);
  pthread_t Writer;
  pthread_create(&Writer, NULL, WriteSlots, NULL);
  for (int Done = 0; !Done;) {
    pthread_mutex_lock(&Mutex);
    /* Blocks while all 8 slots are full. */
    while (Produced - Consumed == Slots)
      pthread_cond_wait(&Changed, &Mutex);
    pthread_mutex_unlock(&Mutex);
    unsigned char* Slot = Ring[Produced % Slots];
    /* Reads at most one slot and never past Left; once Left reaches 0 the read is empty and ends
       the loop. */
    const ssize_t Count = read(Input, Slot, Left < SlotBytes ? (size_t)Left : SlotBytes);
    int Out = 0;
    if (Count < 0 || (Count > 0 && !EVP_DecryptUpdate(Cipher, Slot, &Out, Slot, (int)Count)))
      return 1;
    Left -= Count;
    Done = Count == 0;
    /* The tag is checked only here, after earlier slots may already have been written out. */
    if (Done && EVP_DecryptFinal_ex(Cipher, Slot, &Out) != 1)
      return 1;
    Filled[Produced % Slots] = Done ? -1 : Count;
    pthread_mutex_lock(&Mutex);
    ++Produced;
    pthread_cond_signal(&Changed);
    pthread_mutex_unlock(&Mutex);
  }
  pthread_join(Writer, NULL);
  /* Exit status 1 when closing the output fails. */
  return close(Output) != 0;
}
