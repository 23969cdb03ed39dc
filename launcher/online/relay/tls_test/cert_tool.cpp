// cert_tool add|remove CERT.der: puts a test CA certificate into the current
// user's Root store of the Wine prefix, or takes it out again. Exit code 0
// when done.
#include <windows.h>
#include <wincrypt.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: cert_tool add|remove CERT.der\n");
    return 2;
  }
  const std::wstring action = argv[1];
  std::ifstream in(argv[2], std::ios::binary);
  std::vector<unsigned char> der((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (der.empty()) {
    std::fprintf(stderr, "cert_tool: can't read the certificate\n");
    return 1;
  }
  if (action == L"add") {
    if (!CertAddEncodedCertificateToSystemStoreW(L"Root", der.data(), static_cast<DWORD>(der.size()))) {
      std::fprintf(stderr, "cert_tool: adding failed (%lu)\n", GetLastError());
      return 1;
    }
    return 0;
  }
  if (action != L"remove") return 2;
  PCCERT_CONTEXT wanted = CertCreateCertificateContext(X509_ASN_ENCODING, der.data(), static_cast<DWORD>(der.size()));
  if (!wanted) return 1;
  // The registry stores themselves, each written back when closed: a delete
  // through the combined system store view doesn't last.
  int removed = 0;
  for (DWORD location : {CERT_SYSTEM_STORE_CURRENT_USER, CERT_SYSTEM_STORE_LOCAL_MACHINE}) {
    HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_SYSTEM_REGISTRY_W, 0, 0, location, L"Root");
    if (!store) continue;
    while (PCCERT_CONTEXT found = CertFindCertificateInStore(store, X509_ASN_ENCODING, 0, CERT_FIND_EXISTING,
                                                             wanted, nullptr)) {
      if (!CertDeleteCertificateFromStore(found)) break;  // frees found
      ++removed;
    }
    CertCloseStore(store, 0);
  }
  CertFreeCertificateContext(wanted);
  return removed > 0 ? 0 : 1;
}
