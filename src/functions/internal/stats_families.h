// Bodies of the statistical distribution and hypothesis-test functions. A
// legacy name that runs a newer function's evaluation shares its body.
#pragma once
#include "functions/internal/families.h"

namespace functions::internal {

// Normal, lognormal, exponential, Weibull and confidence intervals.
CellValue fn_norm_dist(Args args);
CellValue fn_norm_inv(Args args);
CellValue fn_norm_s_dist(Args args);
CellValue fn_normsdist(Args args);
CellValue fn_norm_s_inv(Args args);
CellValue fn_phi(Args args);
CellValue fn_gauss(Args args);
CellValue fn_standardize(Args args);
CellValue fn_lognorm_dist(Args args);
CellValue fn_lognormdist(Args args);
CellValue fn_lognorm_inv(Args args);
CellValue fn_expon_dist(Args args);
CellValue fn_weibull_dist(Args args);
CellValue fn_confidence_norm(Args args);
CellValue fn_confidence_t(Args args);

// Student's t, F and chi-squared.
CellValue fn_t_dist(Args args);
CellValue fn_t_dist_2t(Args args);
CellValue fn_t_dist_rt(Args args);
CellValue fn_tdist(Args args);
CellValue fn_t_inv(Args args);
CellValue fn_t_inv_2t(Args args);
CellValue fn_f_dist(Args args);
CellValue fn_f_dist_rt(Args args);
CellValue fn_f_inv(Args args);
CellValue fn_f_inv_rt(Args args);
CellValue fn_chisq_dist(Args args);
CellValue fn_chisq_dist_rt(Args args);
CellValue fn_chisq_inv(Args args);
CellValue fn_chisq_inv_rt(Args args);

// Gamma and beta.
CellValue fn_gamma_dist(Args args);
CellValue fn_gamma_inv(Args args);
CellValue fn_gamma(Args args);
CellValue fn_gammaln(Args args);
CellValue fn_beta_dist(Args args);
CellValue fn_betadist(Args args);
CellValue fn_beta_inv(Args args);

// Discrete distributions.
CellValue fn_binom_dist(Args args);
CellValue fn_binom_dist_range(Args args);
CellValue fn_binom_inv(Args args);
CellValue fn_negbinom_dist(Args args);
CellValue fn_negbinomdist(Args args);
CellValue fn_hypgeom_dist(Args args);
CellValue fn_hypgeomdist(Args args);
CellValue fn_poisson_dist(Args args);

// Hypothesis tests.
CellValue fn_f_test(Args args);
CellValue fn_t_test(Args args);
CellValue fn_z_test(Args args);
CellValue fn_chisq_test(Args args);

}  // namespace functions::internal
