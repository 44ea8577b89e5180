# The reference numbers of the prior's checks, by R's posterior package:
# reads draws from standard input, one quantity a line, "NAME CHAINS v1
# v2 ...", the values chain after chain (each chain the same length), and
# writes "NAME mcse_mean ess_mean acf_0 ... acf_50" for each, "%.17g" or
# NA; the autocorrelations are posterior's autocorrelation of the first
# chain.
# Usage: Rscript kevidence.R < draws.txt > reference.txt
suppressMessages(library(posterior))
con <- file("stdin")
lines <- readLines(con)
close(con)
number <- function(v) if (is.na(v)) "NA" else sprintf("%.17g", v)
for (line in lines) {
  fields <- strsplit(line, " ", fixed = TRUE)[[1]]
  chains <- as.integer(fields[2])
  x <- matrix(as.numeric(fields[-(1:2)]), ncol = chains)
  acf <- autocorrelation(x[, 1])[1:51]
  out <- c(fields[1], number(mcse_mean(x)), number(ess_mean(x)), vapply(acf, number, ""))
  cat(out, "\n")
}
