# Third-party libraries reach every area through base.
target_link_libraries(zuv_base PUBLIC
  fmt::fmt TBB::tbb Boost::headers ICU::uc ICU::i18n
  PkgConfig::PCRE2 PkgConfig::HARFBUZZ PkgConfig::DEFLATE Threads::Threads)
