#pragma once
// The general utilities of commun/ (tokens and digests, the clock, texts of URLs) under the names
// the LAN server's code and tests use them by.

#include "commun/jeton.hpp"
#include "commun/temps.hpp"
#include "commun/texte_url.hpp"

namespace korvel::lan {

using commun::cles_aleatoires;
using commun::decoder_chemin;
using commun::egal_temps_constant;
using commun::empreinte_jeton;
using commun::entier_decimal;
using commun::iso_utc;
using commun::maintenant_ms;
using commun::nouveau_jeton;
using commun::parametre_requete;
using commun::sha256;
using commun::siphash13;
using commun::utf8_valide;

}  // namespace korvel::lan
