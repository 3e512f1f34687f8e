# Sourced by `./dev run`: the stand-in information, token and query services on loopback, and
# the app pointed at them, so the whole query flow works on this machine.
# (start_standin <var> <args...> is defined by ./dev.)

# A demo account of the local token stand-in only; it opens nothing anywhere else.
DEMO_ACCOUNT=demo
DEMO_SECRET=local-demo-secret

start_standin CHEYU_INFO_PORT --role info --info-lines 3
start_standin CHEYU_QUERY_PORT --role token --role query \
  --token-account "$DEMO_ACCOUNT" --token-secret "$DEMO_SECRET" \
  --query-delay-ms 150 --query-occupied-rate 0.35 --query-seed 2024

# The regional site (log in with demo / demo) for every region. Its overdue numbers come and go
# as dev.d/overdue-schedule.txt says, and the login made first ends after ten minutes, so 盯号
# (run every 20 seconds here instead of its minutes) shows new, gone and returning numbers and
# a pause for a new login.
start_standin CHEYU_SITE_PORT --role site --site-pages 3 \
  --site-overdue-schedule "$ROOT/dev.d/overdue-schedule.txt" --site-login-expires-after 600
export CHEYU_SITES="http://127.0.0.1:$CHEYU_SITE_PORT"
export CHEYU_WATCH_INTERVAL_SECONDS=20

export CHEYU_INFO_BASE="http://127.0.0.1:$CHEYU_INFO_PORT"
export CHEYU_QUERY_ENDPOINT="http://127.0.0.1:$CHEYU_QUERY_PORT/query"
export CHEYU_TOKEN_ENDPOINT="http://127.0.0.1:$CHEYU_QUERY_PORT/token"
export CHEYU_ACCOUNT="$DEMO_ACCOUNT"
export CHEYU_ACCOUNT_SECRET="$DEMO_SECRET"
echo "Stand-ins: information $CHEYU_INFO_BASE, query $CHEYU_QUERY_ENDPOINT, site $CHEYU_SITES (demo/demo)"
echo "盯号 runs every ${CHEYU_WATCH_INTERVAL_SECONDS} s; the site's overdue numbers change from 60 s on, its first login ends at 600 s"
