# The libraries the runtime stands on; scripts/install-deps.sh installs them, and
# scripts/windows-deps.sh builds them for Windows.
if(WIN32)
  # The executable stands alone on Windows: libcrypto is linked in.
  set(OPENSSL_USE_STATIC_LIBS TRUE)
endif()
find_package(OpenSSL 1.1.1 REQUIRED COMPONENTS Crypto)
find_package(Threads REQUIRED)
find_package(TBB REQUIRED COMPONENTS tbbmalloc)
