// Loading the runtime's modules: the parts of libqv_ut that need libraries a
// plain package never does (libgsf for compound files, nettle for ciphers),
// built as shared objects of their own and loaded on first use. Private to
// libqv_ut.
#ifndef QV_PLATFORM_MODULE_LOADER_H
#define QV_PLATFORM_MODULE_LOADER_H

// The table the entry function `entry` of the module file `file` hands out,
// the module loaded from the folder this library was loaded from; null when
// it cannot be loaded there. The folder comes from the loader's own record of
// this library, so that neither a document nor the environment has a say in
// which file is loaded. A loaded module stays loaded.
const void *qvLoadModule(const char *file, const char *entry);

// qvLoadModule of a module whose table begins with its own size: null too
// when the table is of another build's size.
template <class Table>
const Table *qvLoadModuleTable(const char *file, const char *entry) {
  const auto *table = static_cast<const Table *>(qvLoadModule(file, entry));
  return table != nullptr && table->size == sizeof(Table) ? table : nullptr;
}

#endif
