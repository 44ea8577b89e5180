# The reference numbers of the report's checks, by R's posterior package
# (Debian's r-cran-posterior): reads draws from standard input, one quantity
# a line, "NAME CHAINS v1 v2 ...", the values chain after chain (each chain
# the same length), and writes "NAME ess_bulk ess_tail mcse_mean ess_mean
# rhat" for each, "%.17g" or NA.
# Usage: Rscript posterior.R < draws.txt > reference.txt
suppressMessages(library(posterior))
con <- file("stdin")
lines <- readLines(con)
close(con)
number <- function(v) if (is.na(v)) "NA" else sprintf("%.17g", v)
for (line in lines) {
  fields <- strsplit(line, " ", fixed = TRUE)[[1]]
  chains <- as.integer(fields[2])
  x <- matrix(as.numeric(fields[-(1:2)]), ncol = chains)
  out <- c(fields[1], number(ess_bulk(x)), number(ess_tail(x)), number(mcse_mean(x)),
           number(ess_mean(x)), number(if (chains > 1) rhat(x) else NA))
  cat(out, "\n")
}
