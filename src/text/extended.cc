// Correctly rounded natural logarithm and exponential for the report
// arithmetic, in integer fixed point, so that no result depends on the C
// library: a cube root of a mass is exp(ln(M) / 3).
//
// Both follow Tang's table-driven method (P. T. P. Tang, "Table-driven
// implementation of the exponential function" and "... of the logarithm
// function", ACM TOMS 15 and 16, 1989/1990): a table removes all but a small
// reduced argument, and a short series finishes it. Here the series runs in
// 128-bit fixed point with 126 fraction bits and the sums in 192 bits, so
// the result before its one rounding to 64 bits is within about 2^-118 of
// the true value, relative. The constants were computed to 120 decimal
// digits and truncated.
#include "text/extended.h"

namespace turnconv {
namespace {

using Wide = ExtendedWide;

// C++ has no 128-bit literals, so the tables give each constant as two 64-bit halves, high half
// first.
constexpr Wide U128(std::uint64_t hi, std::uint64_t lo) { return (Wide{hi} << 64) | lo; }

/// A 192-bit two's complement fixed-point number, low limb first.
struct U192 {
  // The value is w[0] + w[1] * 2^64 + w[2] * 2^128, with the sign in bit 63 of w[2]. The struct
  // does not record where the binary point stands: callers use 128, 190 or other counts of
  // fraction bits, and both operands of an Add must agree on it.
  std::uint64_t w[3];
};

// ln 2, 192 fraction bits (low limb first)
constexpr U192 kLn2 = {0x40F343267298B62DULL, 0xC9E3B39803F2F6AFULL, 0xB17217F7D1CF79ABULL};
// ln 2 / 64, 192 fraction bits
constexpr U192 kLn2By64 = {0xBD03CD0C99CA62D8ULL, 0xAF278ECE600FCBDAULL, 0x02C5C85FDF473DE6ULL};
// About 92.33, so at 56 fraction bits the top bit stays clear and the constant fits a signed
// 64-bit integer.
constexpr std::int64_t kSixtyFourByLn2 = 0x5C551D94AE0BF85ELL;  // 64 / ln 2, 56 fraction bits
// 2^(j/64), 127 fraction bits
constexpr Wide kTwoToJBy64[64] = {
    U128(0x8000000000000000ULL, 0x0000000000000000ULL),
    U128(0x8164D1F3BC030773ULL, 0x7BE56527BD14DEF4ULL),
    U128(0x82CD8698AC2BA1D7ULL, 0x3E2A475B46520BFFULL),
    U128(0x843A28C3ACDE4046ULL, 0x1AF92ECA13FD1582ULL),
    U128(0x85AAC367CC487B14ULL, 0xC5C95B8C2154C1B2ULL),
    U128(0x871F61969E8D1010ULL, 0x3A1727C57B52A956ULL),
    U128(0x88980E8092DA8527ULL, 0x5DF8D76C98C67562ULL),
    U128(0x8A14D575496EFD9AULL, 0x080CA1D92C3680C2ULL),
    U128(0x8B95C1E3EA8BD6E6ULL, 0xFBE4628758A53C90ULL),
    U128(0x8D1ADF5B7E5BA9E5ULL, 0xB4C7B4968E41AD36ULL),
    U128(0x8EA4398B45CD53C0ULL, 0x2DC0144C8783D4C5ULL),
    U128(0x9031DC431466B1DCULL, 0x775814A8494E87E2ULL),
    U128(0x91C3D373AB11C336ULL, 0x0FD6D8E0AE5AC9D8ULL),
    U128(0x935A2B2F13E6E92BULL, 0xD339940E9D924EE7ULL),
    U128(0x94F4EFA8FEF70961ULL, 0x2E8AFAD12551DE54ULL),
    U128(0x96942D3720185A00ULL, 0x48EA9B683A9C22C4ULL),
    U128(0x9837F0518DB8A96FULL, 0x46AD23182E42F6F6ULL),
    U128(0x99E0459320B7FA64ULL, 0xE43086CB34B5FCAEULL),
    U128(0x9B8D39B9D54E5538ULL, 0xA2A817A2A3CC3F1FULL),
    U128(0x9D3ED9A72CFFB750ULL, 0xDE494CF050E99B0BULL),
    U128(0x9EF5326091A111ADULL, 0xA0911F09EBB9FDD1ULL),
    U128(0xA0B0510FB9714FC2ULL, 0x192DC79EDB0FD9A9ULL),
    U128(0xA27043030C496818ULL, 0x9B7A04EF80CFDEA7ULL),
    U128(0xA43515AE09E6809EULL, 0x0D1DB4831781E1EEULL),
    U128(0xA5FED6A9B15138EAULL, 0x1CBD7F621710701BULL),
    U128(0xA7CD93B4E9653569ULL, 0x9EC5B4D5039F72AFULL),
    U128(0xA9A15AB4EA7C0EF8ULL, 0x541E24EC3531FA73ULL),
    U128(0xAB7A39B5A93ED337ULL, 0x658023B2759E0079ULL),
    U128(0xAD583EEA42A14AC6ULL, 0x4980A8C8F59A2EC4ULL),
    U128(0xAF3B78AD690A4374ULL, 0xDF26101CCBB35032ULL),
    U128(0xB123F581D2AC258FULL, 0x87D037E96D215D8EULL),
    U128(0xB311C412A9112489ULL, 0x3ECF14DC798A519BULL),
    U128(0xB504F333F9DE6484ULL, 0x597D89B3754ABE9FULL),
    U128(0xB6FD91E328D17791ULL, 0x07165F0DDD541A59ULL),
    U128(0xB8FBAF4762FB9EE9ULL, 0x1B879778566B65A1ULL),
    U128(0xBAFF5AB2133E45FBULL, 0x74D519D24593838CULL),
    U128(0xBD08A39F580C36BEULL, 0xA8811FB66D0FAF7AULL),
    U128(0xBF1799B67A731082ULL, 0xE815D0ABCBF0B850ULL),
    U128(0xC12C4CCA66709456ULL, 0x7C457D59A50087B5ULL),
    U128(0xC346CCDA24976407ULL, 0x20EC856128B83A42ULL),
    U128(0xC5672A115506DADDULL, 0x3E2AD0C964DD9F37ULL),
    U128(0xC78D74C8ABB9B15CULL, 0xC13A2E3976C0277EULL),
    U128(0xC9B9BD866E2F27A2ULL, 0x80E1F92A0511697EULL),
    U128(0xCBEC14FEF2727C5CULL, 0xF4907C8F45EBF6DCULL),
    U128(0xCE248C151F8480E3ULL, 0xE235838F95F2C6EDULL),
    U128(0xD06333DAEF2B2594ULL, 0xD6D45C6559A4D502ULL),
    U128(0xD2A81D91F12AE45AULL, 0x12248E57C3DE4028ULL),
    U128(0xD4F35AABCFEDFA1FULL, 0x5921DEFFA6262C5AULL),
    U128(0xD744FCCAD69D6AF4ULL, 0x39A68BB9902D3FDEULL),
    U128(0xD99D15C278AFD7B5ULL, 0xFE873DECA3E12BABULL),
    U128(0xDBFBB797DAF23755ULL, 0x3D840D5A9E29AA64ULL),
    U128(0xDE60F4825E0E9123ULL, 0xDD07A2D9E8466859ULL),
    U128(0xE0CCDEEC2A94E111ULL, 0x065895048DD333CAULL),
    U128(0xE33F8972BE8A5A51ULL, 0x09BFE90795980EECULL),
    U128(0xE5B906E77C8348A8ULL, 0x1E5E8F4A4EDBB0ECULL),
    U128(0xE8396A503C4BDC68ULL, 0x791790D0AC70C7DDULL),
    U128(0xEAC0C6E7DD24392EULL, 0xD02D75B3706E54FAULL),
    U128(0xED4F301ED9942B84ULL, 0x600D2DB6A64BFB12ULL),
    U128(0xEFE4B99BDCDAF5CBULL, 0x46561CF6948DB912ULL),
    U128(0xF281773C59FFB139ULL, 0xE8980A9CC8F47A4BULL),
    U128(0xF5257D152486CC2CULL, 0x7B9D0C7AED980FC3ULL),
    U128(0xF7D0DF730AD13BB8ULL, 0xFE90D496D60FB6EAULL),
    U128(0xFA83B2DB722A033AULL, 0x7C25BB14315D7FCCULL),
    U128(0xFD3E0C0CF486C174ULL, 0x853F3A5931E0EE03ULL),
};
// 512 times a value near 1 / (1 + (j + 1/2) / 128)
constexpr std::uint16_t kLogReciprocal[128] = {
    510, 506, 502, 498, 495, 491, 487, 484, 480, 477, 473, 470, 466, 463, 460, 457,
    454, 450, 447, 444, 441, 438, 435, 433, 430, 427, 424, 421, 419, 416, 413, 411,
    408, 406, 403, 401, 398, 396, 394, 391, 389, 387, 384, 382, 380, 378, 376, 373,
    371, 369, 367, 365, 363, 361, 359, 357, 355, 353, 351, 350, 348, 346, 344, 342,
    340, 339, 337, 335, 334, 332, 330, 329, 327, 325, 324, 322, 320, 319, 317, 316,
    314, 313, 311, 310, 308, 307, 306, 304, 303, 301, 300, 299, 297, 296, 295, 293,
    292, 291, 289, 288, 287, 286, 284, 283, 282, 281, 279, 278, 277, 276, 275, 274,
    272, 271, 270, 269, 268, 267, 266, 265, 264, 263, 262, 261, 260, 259, 258, 257,
};
// ln(512 / kLogReciprocal[j]), 128 fraction bits
constexpr Wide kLogOfReciprocal[128] = {
    U128(0x010080559588B357ULL, 0xE598E33D8D9DB37AULL),
    U128(0x0304891471145544ULL, 0x12C584DFC26800ACULL),
    U128(0x050CAA4966033027ULL, 0x3250C6FFBE6DA572ULL),
    U128(0x0718F4BB052ABC63ULL, 0x1FCF597942798E1AULL),
    U128(0x08A4F1F2002D4675ULL, 0x65BE970314148C64ULL),
    U128(0x0AB8AE2601E77772ULL, 0x203B89D7F254F8D4ULL),
    U128(0x0CD0C3DAB9EF3DD1ULL, 0xB13B26F298AA357CULL),
    U128(0x0E65B9E6EED965C3ULL, 0x6E09F5FE2058D600ULL),
    U128(0x108598B59E3A0688ULL, 0xA3FD9BF503372C12ULL),
    U128(0x12207B5C78549D8CULL, 0xFC10C7BEC556ACE3ULL),
    U128(0x14485E03DBDFAD46ULL, 0xE8D26AB6F1B8F2DCULL),
    U128(0x15E95A4D9791CB7CULL, 0xE1D171711429FE19ULL),
    U128(0x18197E2F40E3F01BULL, 0x9F2DFFBEED428F99ULL),
    U128(0x19C0C32D4D25483FULL, 0x617C79982A64CECBULL),
    U128(0x1B6AC88DAD5B1BDFULL, 0xF50225C6B4C1CC6EULL),
    U128(0x1D17978821936433ULL, 0xB5EFBEED5A53CB6BULL),
    U128(0x1EC739830A111FCBULL, 0xA80CDD0FE581EE67ULL),
    U128(0x210B316B3C740D11ULL, 0x47FB37EA066E5825ULL),
    U128(0x22C19004964F6169ULL, 0x54804F1EA02B4226ULL),
    U128(0x247AE25493840348ULL, 0xE3F4F7D714B59F9EULL),
    U128(0x2637329A749F098EULL, 0xE3A5080FCCDBF231ULL),
    U128(0x27F68B4B32519713ULL, 0xC0CAE5597D4D5460ULL),
    U128(0x29B8F712F7838F36ULL, 0xC15C3FE1D05C34AAULL),
    U128(0x2AE6F9920319BAA7ULL, 0xA6B887F61C6E349FULL),
    U128(0x2CAE9D7D182673E2ULL, 0xCB0F0B9DE412BE9EULL),
    U128(0x2E79720E9FA29956ULL, 0xF2FFFA5987F9C908ULL),
    U128(0x304782CAA3478376ULL, 0xE698C7A0C3F4C240ULL),
    U128(0x3218DB73F979B282ULL, 0xA239CA0D6CCA4B53ULL),
    U128(0x3350EF1BD75470FAULL, 0x3EFEC38FC3F48C1DULL),
    U128(0x3527DA7915B3C6DEULL, 0x57D4EF4B901B99B9ULL),
    U128(0x37022E617047A41AULL, 0x0EE735D9F0EC6B14ULL),
    U128(0x384051562FF368F8ULL, 0x8D51C29D2F848C3BULL),
    U128(0x3A206FE4CABCF6B0ULL, 0x314921238D10F80FULL),
    U128(0x3B627B61A912806AULL, 0x847527E5B2E20C5EULL),
    U128(0x3D48893E0955E916ULL, 0x63732A35FC5FE8AAULL),
    U128(0x3E8E96269BE451B6ULL, 0x0E2084A2554A69BEULL),
    U128(0x407AB9589B1A43DCULL, 0xFADE85AD9A3CEAFAULL),
    U128(0x41C4E181356189CDULL, 0xB16ED4E91387D0FAULL),
    U128(0x4310B59D858B8C45ULL, 0x8B1E757447B9078EULL),
    U128(0x45059FBCD9DE0C07ULL, 0x824DAAF53E9B986BULL),
    U128(0x4655B4EE6F0BE97BULL, 0x9D68D50A15CA78B4ULL),
    U128(0x47A7859E2267D151ULL, 0x2C3749A1E4E7EDD6ULL),
    U128(0x49A58844D36E49E0ULL, 0xEFADD9DB02AA70A8ULL),
    U128(0x4AFBC1F3724D4E7DULL, 0x25280279F7831989ULL),
    U128(0x4C53C7874D738EC2ULL, 0x966F61A3C2383C1CULL),
    U128(0x4DAD9DDAF8445BB3ULL, 0x6C3C5DF1E9C95F12ULL),
    U128(0x4F0949DCCCC60ED5ULL, 0x2D81AF57139D42AFULL),
    U128(0x511647814E7D22D4ULL, 0xEDADB84F05B4F3B9ULL),
    U128(0x52769FCEF3107B33ULL, 0x4DAF4B99A9B1C608ULL),
    U128(0x53D8DFAEEA603EA7ULL, 0x34CEDB46DBAF4D3FULL),
    U128(0x553D0C6DEF86A255ULL, 0x302442546EBB6845ULL),
    U128(0x56A32B6EFB7E8386ULL, 0x4F5081307F2295D1ULL),
    U128(0x580B422BC247AFA4ULL, 0x5DB7CFD9230346A9ULL),
    U128(0x5975563533802A89ULL, 0xFA5B8B7B7F640AB5ULL),
    U128(0x5AE16D33FE8FF33AULL, 0x869B9281A7BD3857ULL),
    U128(0x5C4F8CE91A85EE6CULL, 0x985FA51C72CDFBD7ULL),
    U128(0x5DBFBB2E51C5D2EEULL, 0x72614B15C9DAEA7EULL),
    U128(0x5F31FDF6D1A8367BULL, 0xC7FDC323C2D26B4BULL),
    U128(0x60A65B4FBE2F2AD5ULL, 0x5CFAC9449427F504ULL),
    U128(0x616155DDB72FEAB7ULL, 0x9999BBC4EAC9714BULL),
    U128(0x62D8E6A22CB7D28FULL, 0x0D0C7DC7CFCF793FULL),
    U128(0x6452A18D6FDA2652ULL, 0xB44673E0D3AF1A0DULL),
    U128(0x65CE8D0C4D5AB73BULL, 0x16BF4983E3860333ULL),
    U128(0x674CAFA857B4EC30ULL, 0xF7979FA7C30D6B54ULL),
    U128(0x68CD100893E9E322ULL, 0xBFCEBCFA8EE63980ULL),
    U128(0x698E197EAF43AF75ULL, 0xC7DD545CB45CC2E6ULL),
    U128(0x6B11E3408141BC0EULL, 0x8CC8A54AEF89317CULL),
    U128(0x6C97FBED832CB830ULL, 0x63BA24BADF539BDCULL),
    U128(0x6D5BE81118A42549ULL, 0x4B610665377F1562ULL),
    U128(0x6EE5846E038BEC2DULL, 0xFA05333643C21421ULL),
    U128(0x707181A4FE8E7640ULL, 0x3FF470C0155D126AULL),
    U128(0x713866E11C8F0691ULL, 0x9498334FF95A4676ULL),
    U128(0x72C8034B3AD90B9DULL, 0x9A2CB5173DD77516ULL),
    U128(0x745A13527D1AB9D9ULL, 0x8A5827179528073DULL),
    U128(0x7524091B7BE9ADD7ULL, 0xF4D3B3D406B6CBF3ULL),
    U128(0x76B9D521325856F4ULL, 0xA7C8E7A599F214CBULL),
    U128(0x785228689C9B3653ULL, 0x7E3375B2047FB219ULL),
    U128(0x791F474CB99DF865ULL, 0xB95578B7DF4AEEEFULL),
    U128(0x7ABB74BAB26430CEULL, 0xB5E4D2C8F6F07B11ULL),
    U128(0x7B8A855AD04F93FAULL, 0x2D2381286A075F47ULL),
    U128(0x7D2A9FB80C64B379ULL, 0x5BC052A2D0DAA6E7ULL),
    U128(0x7DFBAB9AD5D87300ULL, 0x1ACABB961391CE36ULL),
    U128(0x7F9FC63AC0F4F857ULL, 0x18A640C33F72867BULL),
    U128(0x8072D72D903D588BULL, 0x89D1B09C70C40109ULL),
    U128(0x821B05F3B01D6774ULL, 0x030D58C3F7E2EA1FULL),
    U128(0x82F0260D51603018ULL, 0x62E53E3937600298ULL),
    U128(0x83C5F8299E2B4091ULL, 0x20F6FAFE8FBB68B8ULL),
    U128(0x8573B71682A7D21AULL, 0xE21F9F89C1AB80B2ULL),
    U128(0x864BA644A18E6E05ULL, 0x3E6E5DC3632D95CDULL),
    U128(0x87FDAA109D23AEF7ULL, 0x7DD5CD7CC94306FBULL),
    U128(0x88D7C11E3AD53CDCULL, 0x223111A707B6DE2CULL),
    U128(0x89B29295F8432616ULL, 0x988752F84450AABEULL),
    U128(0x8B6A69C608CFD3AEULL, 0xA11CAEC4163241A2ULL),
    U128(0x8C47720791E53313ULL, 0xBE2AD19415FE25A5ULL),
    U128(0x8D2539C5BD19E2B1ULL, 0x260427930FAF1966ULL),
    U128(0x8EE30CEF034A20DAULL, 0x85D9C1C40BB9391CULL),
    U128(0x8FC31AFE30B2C6DEULL, 0x9B00BF167E95DA66ULL),
    U128(0x90A3EDD23D1C9D57ULL, 0x9851B8B6718FEB76ULL),
    U128(0x9267E737C06CD34AULL, 0x4D1A422918C0057DULL),
    U128(0x934B1089A6DC93C1ULL, 0xDF5BB3B60554E151ULL),
    U128(0x942F0421651C1C4DULL, 0x866D5F21C00A6664ULL),
    U128(0x9513C36876083695ULL, 0xF3CBC416A2418011ULL),
    U128(0x96DFAABD86FA1646ULL, 0xBE1188FBC94E2F14ULL),
    U128(0x97C6D5B1B19BCCCFULL, 0xDD1FEBC8A10F2E19ULL),
    U128(0x98AED221A03458B6ULL, 0x1D2F89321647B358ULL),
    U128(0x9997A18A56BCAD27ULL, 0x8562EAFD08B55599ULL),
    U128(0x9B6BBF4E9A7EB5F9ULL, 0xEAF9EEA071993041ULL),
    U128(0x9C5710B8CBB73A42ULL, 0xA2554B2DD4619E63ULL),
    U128(0x9D433B392B888970ULL, 0x0F448CE4D6609995ULL),
    U128(0x9E304061B5FDA919ULL, 0x30603D87B6DF81ADULL),
    U128(0x9F1E21C8C7BB62B2ULL, 0xCE7A0C97173253DBULL),
    U128(0xA00CE1092E5498C3ULL, 0x67879C5A30CD1241ULL),
    U128(0xA1ECFF97C91E267BULL, 0x0B7EFAE08E597E16ULL),
    U128(0xA2DE62326449D0A2ULL, 0xD8011A6C054F6838ULL),
    U128(0xA3D0A93F45169A4AULL, 0x83594FAB088C0D64ULL),
    U128(0xA4C3D6706D5D83EDULL, 0x15C6B2F3EC0FC5B6ULL),
    U128(0xA5B7EB7CB860FB88ULL, 0xAF6A62A0DEC6E072ULL),
    U128(0xA6ACEA1FED5D0F65ULL, 0x949C0A345AD743AEULL),
    U128(0xA7A2D41AD270C9D7ULL, 0x49362382A7688479ULL),
    U128(0xA899AB333FE2B9CAULL, 0x64CC3D52C874745AULL),
    U128(0xA991713433C2B998ULL, 0x8BA4AEA614D05700ULL),
    U128(0xAA8A27EDE5EB13ACULL, 0xD4CA45C1E079702FULL),
    U128(0xAB83D135DC633301ULL, 0x7FE6607BA902EF3BULL),
    U128(0xAC7E6EE700261C6FULL, 0xFCBA57A2D279E9E8ULL),
    U128(0xAD7A02E1B24EFD31ULL, 0xD60864FD949B4BD3ULL),
    U128(0xAE768F0BE1AE2AD0ULL, 0x2541558CFBBB296CULL),
    U128(0xAF74155120C9011CULL, 0x066D235EE63073DCULL),
    U128(0xB07297A2BC471BA9ULL, 0x79A058E329889AFAULL),
};

// Two integer bits remain above the point, so an unsigned Wide in this format holds values below
// 4. Signs are therefore kept apart from magnitudes throughout the series.
constexpr int kFractionBits = 126;
constexpr Wide kOne = Wide{1} << kFractionBits;

// Adds modulo 2^192. The carry out of the top limb is dropped on purpose: that is what makes
// adding a Negate()d value a subtraction.
U192 Add(const U192& a, const U192& b) {
  U192 r{};
  unsigned carry = 0;
  for (int i = 0; i < 3; ++i) {
    // Widening the first operand makes the whole sum 128-bit. Two limbs and a carry stay below
    // 2^65, so nothing is lost before the carry is taken from the upper half.
    const Wide s = Wide{a.w[i]} + b.w[i] + carry;
    r.w[i] = static_cast<std::uint64_t>(s);
    carry = static_cast<unsigned>(s >> 64);
  }
  return r;
}

// Two's complement negation: invert, then add 1. Zero maps to itself, because the carry runs
// through all three limbs and falls off the top.
U192 Negate(const U192& a) {
  const U192 inverted{{~a.w[0], ~a.w[1], ~a.w[2]}};
  return Add(inverted, U192{{1, 0, 0}});
}

bool IsNegative(const U192& a) { return (a.w[2] >> 63) != 0; }

// Zero-extends, so the result is nonnegative. A caller with a negative quantity passes the
// magnitude and applies Negate() afterwards.
U192 FromWide(Wide low) {
  return U192{{static_cast<std::uint64_t>(low), static_cast<std::uint64_t>(low >> 64), 0}};
}

/// v * 2^shift, for shift from 0 to 128.
U192 Shifted(std::uint64_t v, int shift) {
  // The two cases keep each 128-bit shift at 64 or less, so no bit of v is pushed out. A shift of
  // 64 puts v in w[1] alone, and a shift of 128 puts it in w[2] alone.
  if (shift < 64) return FromWide(Wide{v} << shift);
  const Wide upper = Wide{v} << (shift - 64);
  return U192{{0, static_cast<std::uint64_t>(upper), static_cast<std::uint64_t>(upper >> 64)}};
}

/// (k * c) / 2^64 for a nonnegative c.
U192 MulSmall(std::uint64_t k, const U192& c) {
  // Schoolbook product by limbs. Dividing by 2^64 drops the low limb of p0, which turns a constant
  // with 192 fraction bits into a product with 128, truncated. As k * c is below 2^256, the
  // quotient fits three limbs and the last cast loses nothing.
  const Wide p0 = Wide{k} * c.w[0];
  const Wide p1 = Wide{k} * c.w[1];
  const Wide p2 = Wide{k} * c.w[2];
  const Wide r1 = (p0 >> 64) + static_cast<std::uint64_t>(p1);
  const Wide r2 = (r1 >> 64) + (p1 >> 64) + static_cast<std::uint64_t>(p2);
  const Wide r3 = (r2 >> 64) + (p2 >> 64);
  return U192{{static_cast<std::uint64_t>(r1), static_cast<std::uint64_t>(r2),
               static_cast<std::uint64_t>(r3)}};
}

/// The 256-bit product a * b as its high and low 128 bits.
void MulFull(Wide a, Wide b, Wide* hi, Wide* lo) {
  // Splits each factor into 64-bit halves, so that the four partial products each fit 128 bits
  // exactly.
  const Wide a1 = a >> 64, a0 = static_cast<std::uint64_t>(a);
  const Wide b1 = b >> 64, b0 = static_cast<std::uint64_t>(b);
  const Wide p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  // Three terms below 2^64 can carry up to 2 into the upper half. That carry goes into *hi below,
  // so the 256-bit product is exact.
  const Wide middle = (p00 >> 64) + static_cast<std::uint64_t>(p01) + static_cast<std::uint64_t>(p10);
  *lo = (middle << 64) | static_cast<std::uint64_t>(p00);
  *hi = p11 + (p01 >> 64) + (p10 >> 64) + (middle >> 64);
}

/// a * b in fixed point with 126 fraction bits, truncated.
Wide MulFixed(Wide a, Wide b) {
  Wide hi = 0, lo = 0;
  MulFull(a, b, &hi, &lo);
  // The full product has 252 fraction bits, and shifting hi:lo right by 126 restores the format.
  // The top two bits of hi are lost, so the true product must be below 4. For example, kOne * kOne
  // is 2^252, so hi is 2^124, and shifting it left by 2 gives 2^126, which is kOne again.
  return (hi << (128 - kFractionBits)) | (lo >> kFractionBits);
}

// e^r = sum r^n / n! for |r| < 2^-5.9: the term after r^16 / 16! is below 2^-139.
constexpr int kExpTerms = 16;
// A struct around the array, because a lambda can return a struct but not a plain array. c[n]
// holds 1 / n!.
struct ExpCoefficients {
  Wide c[kExpTerms + 1];
};
constexpr ExpCoefficients kExpCoefficients = [] {
  ExpCoefficients t{};
  t.c[0] = kOne;
  // Dividing step by step does not pile up error: nested floor divisions by 1, 2, ... n give
  // exactly the floor of 2^126 / n!, so each coefficient is less than one unit low.
  for (int n = 1; n <= kExpTerms; ++n) t.c[n] = t.c[n - 1] / static_cast<unsigned>(n);
  return t;
}();

// ln(1 + u) = u * sum (-u)^k / (k + 1) for |u| <= 2^-7: the term after
// k = 18 is below 2^-140 relative.
constexpr int kLogTerms = 18;
// d[k] holds 1 / (k + 1), truncated to 126 fraction bits. LogSeries applies the alternating signs.
struct LogCoefficients {
  Wide d[kLogTerms + 1];
};
constexpr LogCoefficients kLogCoefficients = [] {
  LogCoefficients t{};
  for (int k = 0; k <= kLogTerms; ++k) t.d[k] = kOne / static_cast<unsigned>(k + 1);
  return t;
}();

/// sum (-u)^k / (k + first + 1) over k >= 0, with |u| in fixed point and
/// its sign apart.
Wide LogSeries(Wide u, bool u_negative, int first) {
  // Horner's scheme from the highest coefficient down. `first` skips leading terms: 0 gives 1 -
  // u/2 + u^2/3 ..., and 1 gives 1/2 - u/3 + u^2/4 ... Both start at the same last coefficient, so
  // k begins lower when `first` is larger.
  Wide q = kLogCoefficients.d[kLogTerms];
  for (int k = kLogTerms - first - 1; k >= 0; --k) {
    const Wide t = MulFixed(u, q);
    // For negative u the factors -u are positive and all terms add. Otherwise they alternate, and
    // with |u| at most 2^-7 the product t is far smaller than the coefficient, so the unsigned
    // difference cannot wrap.
    q = u_negative ? kLogCoefficients.d[k + first] + t : kLogCoefficients.d[k + first] - t;
  }
  return q;
}

/// Rounds a nonnegative 192-bit value times 2^lsb_exponent.
ExtendedParts RoundU192(bool negative, std::int64_t lsb_exponent, const U192& v) {
  // RoundToParts takes 128 bits and a sticky flag. When the top limb is in use, the lowest limb
  // shrinks to that flag and the unit grows by 2^64; otherwise the lower two limbs hold the value
  // exactly. REQUIRES: v is not zero, as RoundToParts does.
  if (v.w[2] != 0) return RoundToParts(negative, lsb_exponent + 64, v.w[2], v.w[1], v.w[0] != 0);
  return RoundToParts(negative, lsb_exponent, v.w[1], v.w[0], false);
}

// Special values leave first, since Parts() is meaningful only for finite nonzero numbers. Small
// arguments then take a path that adds 1 and x exactly, and the others are reduced to x = k ln2 /
// 64 + r and rebuilt from the table. Either way the value is rounded once, at the end.
template <typename T>
T ExpOf(T x) {
  if (x.IsNaN()) return x;
  if (x.IsInfinite()) return x.IsNegative() ? T(0) : x;
  // Both zeros give exactly 1.
  if (x.IsZero()) return T(1);
  const ExtendedParts p = x.Parts();
  // |x| < 2^-65: e^x lies within half a unit of 1 on either side.
  if (p.exponent < -65) return T(1);
  // |x| >= 2^15: far beyond every finite result.
  if (p.exponent >= 15) return p.negative ? T(0) : T::Infinity(false);

  // Exponents from -65 to -9 come here. The lowest bit of such an x can weigh as little as 2^-128,
  // which the general path, with 126 fraction bits in its series, would drop.
  if (p.exponent <= -9) {
    // |x| < 2^-8: e^x = 1 + x + x^2 series(x), the first two terms exact,
    // in units of 2^-190. Results near 1 come close to ties (as for
    // x = 2^-64); the error, that of the series times x^2, stays far below.
    const Wide x_fixed = p.exponent >= -63 ? Wide{p.significand} << (p.exponent + 63)
                                           : Wide{p.significand} >> -(p.exponent + 63);
    // Horner down to n = 2 only, giving 1/2 + x/6 + x^2/24 ... The terms 1 and x are left out
    // because they are added exactly below. For negative x the odd powers subtract, yet each
    // partial sum stays positive and fits the unsigned format.
    Wide series = kExpCoefficients.c[kExpTerms];
    for (int n = kExpTerms - 1; n >= 2; --n) {
      const Wide t = MulFixed(x_fixed, series);
      series = p.negative ? kExpCoefficients.c[n] - t : kExpCoefficients.c[n] + t;
    }
    Wide hi = 0, lo = 0;
    // The square of a 64-bit significand fits 128 bits, so x^2 enters the product exactly.
    MulFull(Wide{p.significand} * p.significand, series, &hi, &lo);
    // sig^2 series * 2^(2 exponent - 252), shifted to units of 2^-190.
    const int drop = 62 - 2 * p.exponent;  // 80 to 192
    Wide square_hi = 0, square_lo = 0;
    // Shifting a 128-bit value by 128 or more is undefined, so large drops are handled apart: the
    // low half falls away whole and hi supplies what remains. At exponent -9 the drop is 80 and
    // both halves contribute; at -65 it is 192 and only the upper half of hi is left.
    if (drop >= 128) {
      square_lo = drop >= 256 ? 0 : hi >> (drop - 128);
    } else {
      square_hi = hi >> drop;
      square_lo = (hi << (128 - drop)) | (lo >> drop);
    }
    const U192 square{{static_cast<std::uint64_t>(square_lo), static_cast<std::uint64_t>(square_lo >> 64),
                       static_cast<std::uint64_t>(square_hi)}};
    // x is significand * 2^(exponent - 63), so in units of 2^-190 the shift is exponent + 127. It
    // runs from 62 to 118 here, inside the range of Shifted and without losing a bit.
    U192 linear = Shifted(p.significand, p.exponent + 127);
    if (p.negative) linear = Negate(linear);
    // 1 in units of 2^-190 is 2^190, which is bit 62 of the top limb. The sign bit above it stays
    // free for sums slightly over 1.
    const U192 one{{0, 0, std::uint64_t{1} << 62}};
    // With |x| below 2^-8 the sum is close to 1 and so positive, which is why the sign is passed
    // as false.
    return T::FromParts(RoundU192(false, -190, Add(Add(one, linear), square)));
  }

  // x exactly, with 128 fraction bits.
  U192 big = Shifted(p.significand, p.exponent + 65);
  if (p.negative) big = Negate(big);

  // k = round(x * 64 / ln 2), within one of it; then r = x - k ln2 / 64.
  const auto x32 = static_cast<std::int64_t>((big.w[2] << 32) | (big.w[1] >> 32));
  __extension__ typedef __int128 SignedWide;
  // 32 and 56 fraction bits make 88, and the product stays below 2^110 in magnitude.
  const SignedWide scaled = SignedWide{x32} * kSixtyFourByLn2;
  // Adding one half (2^87) before the flooring shift rounds to nearest for both signs. For x = 1
  // the scaled value is about 92.33 and k is 92; for x = -1 it is about -92.33 and k is -92.
  const auto k = static_cast<std::int64_t>((scaled + (SignedWide{1} << 87)) >> 88);
  // MulSmall takes an unsigned factor, so the sign of k is put back afterwards. The 192 fraction
  // bits of the constant leave 128 in the product, matching `big`.
  U192 k_part = MulSmall(static_cast<std::uint64_t>(k < 0 ? -k : k), kLn2By64);
  if (k < 0) k_part = Negate(k_part);
  // The leading bits cancel here, which is why x is held exactly and ln2 / 64 so precisely. For x
  // = 1, 92 * 0.0108304 is about 0.99640, leaving r near 0.0036.
  U192 rest = Add(big, Negate(k_part));
  const bool r_negative = IsNegative(rest);
  if (r_negative) rest = Negate(rest);
  // |r| is far below 1, so w[2] is zero and can be ignored. The shift drops two bits to reach the
  // series format.
  const Wide r = ((Wide{rest.w[1]} << 64) | rest.w[0]) >> (128 - kFractionBits);

  Wide series = kExpCoefficients.c[kExpTerms];
  // Unlike the small-argument loop this one runs down to n = 0, so `series` is the whole of e^r,
  // close to 1.
  for (int n = kExpTerms - 1; n >= 0; --n) {
    const Wide t = MulFixed(r, series);
    series = r_negative ? kExpCoefficients.c[n] - t : kExpCoefficients.c[n] + t;
  }
  // e^x = 2^(k / 64) e^r; the table has 127 fraction bits.
  Wide hi = 0, lo = 0;
  // k & 63 is nonnegative even for negative k and pairs with the floor in k >> 6. For k = 92 it
  // gives 28 with power 1; for k = -92 it gives 36 with power -2, as -2 * 64 + 36 = -92.
  MulFull(series, kTwoToJBy64[k & 63], &hi, &lo);
  const std::int64_t power = k >> 6;  // floor
  // The product has 126 + 127 fraction bits, and keeping only hi removes 128 of them, hence the
  // exponent. What lies in lo still reaches the rounding as the sticky flag.
  return T::FromParts(RoundToParts(false, power + 128 - kFractionBits - 127,
                                   static_cast<std::uint64_t>(hi >> 64),
                                   static_cast<std::uint64_t>(hi), lo != 0));
}

// After the special cases, arguments near 1 use a series in x - 1. The others are split into
// exponent, table entry and a small remainder, whose logarithms are summed in 192 bits and rounded
// once.
template <typename T>
T LnOf(T x) {
  if (x.IsNaN()) return x;
  // The order of these tests matters. Zero comes before the sign test, so that -0 gives -infinity
  // and not NaN, and the sign test comes before the infinity test, so that -infinity gives NaN.
  if (x.IsZero()) return T::Infinity(true);
  if (x.IsNegative()) return T::NaN();
  if (x.IsInfinite()) return x;
  const ExtendedParts p = x.Parts();
  constexpr std::uint64_t kLead = std::uint64_t{1} << 63;
  // x = 1 must leave here: its logarithm is zero, which RoundU192 cannot take.
  if (p.exponent == 0 && p.significand == kLead) return T(0);
  // The seven bits below the leading one, so the scaled significand m lies from 1 + j/128 up to 1
  // + (j + 1)/128. For m = 1.5 the top byte is 0xC0 and j is 64.
  const unsigned j = static_cast<unsigned>(p.significand >> 56) & 127;

  // Covers x from 1 - 2^-8 up to 1 + 2^-7. In the general path the large terms would nearly cancel
  // here, leaving a tiny result with few correct bits.
  if ((p.exponent == 0 && j == 0) || (p.exponent == -1 && j == 127)) {
    // Within 2^-7 of 1: ln x = u - u^2 series(u) with u = x - 1 exactly.
    // u and u^2 are exact, so the error is that of the series times u^2:
    // however small u is, and however near a tie u - u^2 / 2 comes (as for
    // u = 2^-63), the result keeps 128 bits.
    const bool below = p.exponent == -1;
    const int scale = below ? 64 : 63;  // u = magnitude * 2^-scale
    // Below 1, x is significand * 2^-64, and the wrapping subtraction yields 2^64 - significand,
    // the exact distance to 1. Above 1 the unit is 2^-63 and the leading bit is removed. The
    // magnitude is at most 2^56 in both cases.
    const std::uint64_t magnitude = below ? 0 - p.significand : p.significand - kLead;
    const Wide u_fixed = Wide{magnitude} << (kFractionBits - scale);
    const Wide series = LogSeries(u_fixed, below, 1);  // 1/2 - u/3 + u^2/4 ...
    Wide hi = 0, lo = 0;
    MulFull(Wide{magnitude} * magnitude, series, &hi, &lo);
    // Both terms in units of 2^-(2 scale + 64).
    const int drop = kFractionBits - 64;
    const Wide square_hi = hi >> drop;
    const Wide square_lo = (hi << (128 - drop)) | (lo >> drop);
    const U192 square{{static_cast<std::uint64_t>(square_lo), static_cast<std::uint64_t>(square_lo >> 64),
                       static_cast<std::uint64_t>(square_hi)}};
    // The shift is 127 or 128, the upper end of what Shifted accepts. The result is at most 2^184,
    // so the sign bit stays clear.
    const U192 first = Shifted(magnitude, scale + 64);
    // ln(1 + u) = u - u^2 series: for u < 0 the magnitudes add.
    const U192 sum = below ? Add(first, square) : Add(first, Negate(square));
    return T::FromParts(RoundU192(below, -(2 * scale + 64), sum));
  }

  // x = 2^e m; m times a 9-bit value near 1/m is 1 + u with |u| < 2^-7.4,
  // and ln x = e ln 2 + ln(512 / R) + ln(1 + u).
  const std::uint64_t reciprocal = kLogReciprocal[j];
  __extension__ typedef __int128 SignedWide;
  // The significand has 63 fraction bits and the reciprocal 9, so 1 is 2^72 and the difference is
  // exact. For m = 1.5 the reciprocal is 340, the product is 510 * 2^63, and d is -2^64, that is u
  // = -2^-8.
  const SignedWide d =
      static_cast<SignedWide>(Wide{p.significand} * reciprocal) - (SignedWide{1} << 72);
  const bool u_negative = d < 0;
  const Wide u_fixed = static_cast<Wide>(u_negative ? -d : d) << (kFractionBits - 72);
  // The magnitude of ln(1 + u). Its sign is that of u and is applied when the tail is added.
  const Wide u_ln = MulFixed(u_fixed, LogSeries(u_fixed, u_negative, 0));

  const std::int64_t e = p.exponent;
  // As in ExpOf, the magnitude is multiplied first and negated afterwards, giving e ln 2 with 128
  // fraction bits.
  U192 sum = MulSmall(static_cast<std::uint64_t>(e < 0 ? -e : e), kLn2);
  if (e < 0) sum = Negate(sum);
  // The table value is nonnegative and below 1, so it fits in 128 fraction bits. For x = 3 the sum
  // is 0.693147 + 0.409379 - 0.003914 = 1.098612, the last term being the tail.
  sum = Add(sum, FromWide(kLogOfReciprocal[j]));
  const U192 tail = FromWide(u_ln << (128 - kFractionBits));
  sum = Add(sum, u_negative ? Negate(tail) : tail);
  // The sum is negative when x is below 1. It cannot be zero, since the values around 1 were
  // handled above, so RoundU192 may take its magnitude.
  const bool negative = IsNegative(sum);
  if (negative) sum = Negate(sum);
  return T::FromParts(RoundU192(negative, -128, sum));
}

}  // namespace

// Both number types run the same templates and differ only in how they unpack with Parts() and
// pack with FromParts().
SoftExtended Ln(SoftExtended x) { return LnOf(x); }
SoftExtended Exp(SoftExtended x) { return ExpOf(x); }
#if defined(TURNCONV_HAVE_X87_EXTENDED)
// These overloads exist only when the build defines the macro. They use the integer path too, not
// the processor's own logarithm and exponential instructions.
HardExtended Ln(HardExtended x) { return LnOf(x); }
HardExtended Exp(HardExtended x) { return ExpOf(x); }
#endif

}  // namespace turnconv
